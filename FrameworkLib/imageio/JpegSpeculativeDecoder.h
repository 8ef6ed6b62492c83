#pragma once

#include "JpegHuffmanTable.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes a baseline JPEG without restart markers on several threads.
// Huffman-coded data resynchronises: a decode started at an arbitrary bit
// soon falls into step with the true one. So the coded data is cut into
// chunks, each decoded from its first bit as though an MCU began there,
// noting where its MCUs start; the true decode of the chunk before, carried
// on past its end, meets one of those starts, from which on the chunk's own
// decode is the true one. With every chunk's true first MCU, its index and
// DC predictors known, the chunks are decoded to pixels side by side.
//
// Only interleaved scans of one or three components, read as grey or
// YCbCr, with the luma's Huffman tables not the chroma's too, are taken;
// the luma may hold 2x1 or 2x2 blocks for each chroma block. The pixels come
// from a float inverse transform, libjpeg's default (triangular) chroma
// upsampling and the JFIF colour equations, as libjpeg's float decode.
// Subsampled images are decoded to planes first, then upsampled and
// converted in bands of rows, as the filter reaches across MCU rows.
class JpegSpeculativeDecoder
{
public:
    // The stream's layout, or none (isUsable false) for a stream this
    // decoder does not take.
    JpegSpeculativeDecoder(const unsigned char* data, size_t size);

    bool isUsable() const { return usable_; }
    int width() const { return width_; }
    int height() const { return height_; }
    int components() const { return components_; }

    // Coded bytes a chunk holds at least; fewer chunks than threads are cut
    // from a short stream, and one chunk is left to libjpeg.
    void setMinimumChunkBytes(size_t bytes) { minimumChunkBytes_ = bytes; }

    // Decodes the whole image into rows of rowStride bytes (components
    // bytes a pixel) from first, on at most threads threads. False, with the
    // rows incomplete, when the stream is damaged, ends early, holds a
    // marker inside its coded data, when a block's coefficients or samples
    // lie far past any an 8-bit image gives (libjpeg's builds differ there),
    // when the chunks do not fall into step, when the stream is too short
    // for two chunks, or when stop() says so.
    using Stop = bool (*)(void* context);
    bool decode(unsigned char* first, int64_t rowStride, int threads, Stop stop = nullptr,
                void* stopContext = nullptr) const;

private:
    struct Component
    {
        int quantTable = 0;
        int dcTable = 0;
        int acTable = 0;
    };
    // Where an MCU starts in the coded bits, and the DC sums before it.
    struct McuStart
    {
        uint64_t bit = 0;
        int32_t dc[3] = {};
    };
    struct Chunk;
    // Where the MCUs' samples go before upsampling (subsampled images).
    struct Planes
    {
        uint8_t* luma = nullptr;
        uint8_t* cb = nullptr;
        uint8_t* cr = nullptr;
        int64_t lumaStride = 0;
        int64_t chromaStride = 0;
    };

    bool unstuff(std::vector<uint8_t>& bits) const;
    // Follows the MCUs from chunk.trail's last start to bit limit; every
    // chunk's starts are counted together in starts, kept below mostStarts.
    void follow(const uint8_t* bits, Chunk& chunk, uint64_t limit, std::atomic<int64_t>& starts,
                int64_t mostStarts) const;
    // Carries the chunk's decode into next until it meets one of next's
    // MCU starts; false when none is met within next.
    bool meet(const uint8_t* bits, Chunk& chunk, const Chunk& next) const;
    // Reads one MCU's codes from current without keeping its coefficients.
    void skipMcu(const uint8_t* bits, McuStart& current) const;
    // Decodes mcuCount MCUs from state (moved past them) into the rows, or
    // into planes when the chroma is subsampled; false on a code no table
    // holds or a decode past the data's end.
    bool decodePixels(const uint8_t* bits, uint64_t bitCount, McuStart& state, int64_t firstMcu, int64_t mcuCount,
                      unsigned char* first, int64_t rowStride, const Planes& planes) const;
    // Upsamples the chroma planes and converts rows [firstRow, endRow).
    void convertRows(const Planes& planes, int firstRow, int endRow, unsigned char* first, int64_t rowStride) const;

    const unsigned char* data_;
    size_t size_;
    bool usable_ = false;
    int width_ = 0;
    int height_ = 0;
    int components_ = 0;
    // Luma blocks across and down an MCU; 1 and 1 without subsampling.
    int lumaAcross_ = 1;
    int lumaDown_ = 1;
    // The component of each block of an MCU, in coded order.
    int blockCount_ = 0;
    int blockComponent_[6] = {};
    // Chroma samples across and down that hold image content.
    int chromaWidth_ = 0;
    int chromaHeight_ = 0;
    int mcusPerRow_ = 0;
    int64_t mcuCount_ = 0;
    size_t dataAt_ = 0;
    size_t minimumChunkBytes_ = 256 * 1024;
    Component component_[3];
    // Zig-zag order, as stored.
    uint16_t quant_[4][64] = {};
    bool quantSet_[4] = {};
    JpegHuffmanTable dc_[4];
    JpegHuffmanTable ac_[4];
    bool dcSet_[4] = {};
    bool acSet_[4] = {};
};
