#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Checks, from a HEIF file's bytes and before anything is decoded, that no
// image declares more pixels than a reader will take: every image's ispe size,
// every grid's output size and the coded picture size of every HEVC decoder
// configuration (the SPS in each hvcC box) stay within maxPixels, and a coded
// picture is no larger than its item's ispe size rounded up to the largest
// coding block. Every length in the file is checked against the bytes given.
class HeifCodedSizeCheck
{
public:
    // Rounding of the ispe size a coded picture may fill out to.
    static constexpr int64_t kCodingBlockAlignment = 64;

    // Empty when the file passes; otherwise why it is refused.
    static std::string check(const uint8_t* data, size_t size, int64_t maxPixels);
};
