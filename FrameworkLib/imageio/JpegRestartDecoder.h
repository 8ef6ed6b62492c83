#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes a baseline JPEG whose restart intervals each cover whole MCU rows
// (as the strip encoder writes them) on several threads: the coded data
// after every restart marker starts from a fresh entropy state, so each
// group of intervals is decoded alone, from a copy of the header whose
// height is that of the group. The interval above and below a group are
// decoded with it and dropped, so that the chroma rows across its edges are
// smoothed as in a one-pass decode: the pixels are the same.
class JpegRestartDecoder
{
public:
    // The stream's layout, or none (isUsable false) for a stream that is not
    // one interleaved baseline scan with restart intervals of whole MCU rows,
    // or too short to be worth the threads.
    explicit JpegRestartDecoder(const unsigned char* data, size_t size);

    bool isUsable() const { return usable_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int components() const { return components_; }

    // Decodes the image at full size with the float inverse transform into
    // rows of rowStride bytes (components bytes a pixel) from first. False
    // when a group fails to decode, or when stop() says so between groups;
    // the rows are then incomplete.
    using Stop = bool (*)(void* context);
    bool decode(unsigned char* first, int64_t rowStride, int threads, Stop stop = nullptr,
                void* stopContext = nullptr) const;

private:
    // Decodes intervals [from, to) into the image rows they cover, keeping
    // rows [keepTop, keepBottom).
    bool decodeIntervals(int from, int to, int keepTop, int keepBottom, unsigned char* first,
                         int64_t rowStride) const;

    const unsigned char* data_;
    size_t size_;
    bool usable_ = false;
    int width_ = 0;
    int height_ = 0;
    int components_ = 0;
    // Byte offsets: the SOF segment's height field and the end of the SOS
    // segment, where the coded data starts.
    size_t heightAt_ = 0;
    size_t dataAt_ = 0;
    int rowsPerInterval_ = 0;
    // The coded bytes of each interval: [start, end) without markers.
    std::vector<size_t> starts_;
    std::vector<size_t> ends_;
};
