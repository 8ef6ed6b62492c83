#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// One zlib stream of a whole buffer, coded in one call on the calling thread
// by libdeflate, which codes two to three times as fast as zlib at the same
// level for a like size. For inputs that are streams of their own, such as
// TIFF strips; a stream that must be coded by several threads at once is
// ParallelDeflate's.
class OneShotDeflate
{
public:
    // The fastest level: a developed raw's 16-bit samples code to about 5 %
    // more bytes than at the default level (6), and a 24-megapixel TIFF
    // takes some 0.9 s less of the processors' time.
    static constexpr int kLevel = 1;

    // Appends the zlib stream of size bytes to output; false when it cannot
    // be coded.
    static bool deflate(const uint8_t* data, size_t size, std::vector<uint8_t>& output);
};
