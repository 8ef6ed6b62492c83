/*
 * Codes planes with zlib and turns their rows into sample differences and back. The two steps
 * don't call each other: for prediction-coded data a caller runs predict before deflate, and
 * unpredict after inflateExact. Prediction works in place, and nothing is kept between calls.
 */
#include "PsdZip.h"

#include "ParallelDeflate.h"

#include <zlib.h>

#include <algorithm>

namespace
{
// zlib counts in unsigned int; larger ranges are handed over in steps.
constexpr size_t kStep = size_t(1) << 30;

// Built byte by byte, so neither the host's byte order nor the alignment of p matters.
uint16_t load16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }

void store16(uint8_t* p, uint16_t v)
{
    p[0] = uint8_t(v >> 8);
    p[1] = uint8_t(v);
}
}  // namespace

bool PsdZip::deflate(const uint8_t* data, size_t size, std::vector<uint8_t>& output)
{
    return ParallelDeflate::deflate(data, size, output);
}

bool PsdZip::inflateExact(const uint8_t* data, size_t size, uint8_t* output, size_t keep, size_t total)
{
    if (keep > total || (keep > 0 && !output) || (size > 0 && !data))
        return false;
    // Refuses impossible claims before any decoding: 10 bytes of input allow a total of at most
    // 11344.
    if (uint64_t(total) > maxInflatedSize(size))
        return false;
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK)
        return false;
    // Counts bytes handed to zlib, which may still wait in avail_in.
    size_t consumed = 0;
    size_t produced = 0;
    uint8_t scratch[65536];
    bool ended = false;
    bool good = true;
    // Room for one byte past total: a stream that still has output there is
    // too long.
    while (good && !ended) {
        if (stream.avail_in == 0 && consumed < size) {
            const size_t step = std::min(kStep, size - consumed);
            stream.next_in = const_cast<Bytef*>(data + consumed);
            stream.avail_in = uInt(step);
            consumed += step;
        }
        size_t room = 0;
        if (produced < keep) {
            room = std::min(kStep, keep - produced);
            stream.next_out = output + produced;
        } else {
            // The loop stops once produced passes total, so this never wraps and room is at least
            // 1. With keep and total both 4, a fifth byte lands in scratch and makes produced 5.
            room = std::min(sizeof(scratch), total - produced + 1);
            stream.next_out = scratch;
        }
        stream.avail_out = uInt(room);
        const int result = ::inflate(&stream, Z_NO_FLUSH);
        produced += room - stream.avail_out;
        // Tested before the stream's end, as one call can both overrun total and finish.
        if (produced > total)
            good = false;
        else if (result == Z_STREAM_END)
            ended = true;
        else if (result == Z_BUF_ERROR)
            // No progress is possible: fine only while input is left to hand over.
            good = stream.avail_in == 0 && consumed < size;
        else if (result != Z_OK)
            good = false;
    }
    // Failures only clear good, so each path after inflateInit gets here and frees zlib's state.
    inflateEnd(&stream);
    return good && ended && produced == total;
}

void PsdZip::predict(uint8_t* plane, uint32_t width, uint32_t height, int bytesPerSample)
{
    // Also keeps width - 1 from wrapping at width 0.
    if (width < 2)
        return;
    for (uint32_t y = 0; y < height; ++y) {
        if (bytesPerSample == 2) {
            uint8_t* row = plane + size_t(y) * width * 2;
            // Right to left, so the left neighbour is still the original sample.
            for (uint32_t x = width - 1; x > 0; --x)
                store16(row + size_t(x) * 2, uint16_t(load16(row + size_t(x) * 2) - load16(row + size_t(x - 1) * 2)));
        } else {
            uint8_t* row = plane + size_t(y) * width;
            // For example 10, 13, 11 becomes 10, 3, 254.
            for (uint32_t x = width - 1; x > 0; --x)
                row[x] = uint8_t(row[x] - row[x - 1]);
        }
    }
}

void PsdZip::unpredict(uint8_t* plane, uint32_t width, uint32_t height, int bytesPerSample)
{
    for (uint32_t y = 0; y < height; ++y) {
        if (bytesPerSample == 2) {
            uint8_t* row = plane + size_t(y) * width * 2;
            // Left to right, as each sum needs the neighbour already restored.
            for (uint32_t x = 1; x < width; ++x)
                store16(row + size_t(x) * 2, uint16_t(load16(row + size_t(x) * 2) + load16(row + size_t(x - 1) * 2)));
        } else {
            uint8_t* row = plane + size_t(y) * width;
            // 10, 3, 254 gives 13, then 267, which wraps to 11.
            for (uint32_t x = 1; x < width; ++x)
                row[x] = uint8_t(row[x] + row[x - 1]);
        }
    }
}
