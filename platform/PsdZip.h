#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The deflate coding of document channels (compression 2) and its variant
// with prediction (compression 3), where every row of a plane is stored as
// the differences between neighbouring samples: each byte minus the one
// before it for 8-bit samples, each big-endian 16-bit value minus the one
// before it (modulo 65536) for 16-bit samples. The first sample of a row is
// kept as it is.
class PsdZip
{
public:
    // Appends the zlib stream of size bytes to output; false when zlib fails.
    static bool deflate(const uint8_t* data, size_t size, std::vector<uint8_t>& output);
    // Inflates the zlib stream of size bytes at data, which must expand to
    // exactly total bytes: the first keep bytes (keep <= total) go to output,
    // the rest is decoded and dropped. False when the stream is damaged, ends
    // before total bytes or would expand further.
    static bool inflateExact(const uint8_t* data, size_t size, uint8_t* output, size_t keep, size_t total);
    // The most a stream of size bytes can expand to; larger claims are false.
    static uint64_t maxInflatedSize(size_t size) { return uint64_t(size) * 1032 + 1024; }

    // Rows of width samples of bytesPerSample (1 or 2) bytes, in file order
    // (16-bit samples big-endian), turned into differences and back in place.
    static void predict(uint8_t* plane, uint32_t width, uint32_t height, int bytesPerSample);
    static void unpredict(uint8_t* plane, uint32_t width, uint32_t height, int bytesPerSample);
};
