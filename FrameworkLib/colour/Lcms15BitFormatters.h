#pragma once

#include <cstdint>

// Little CMS pixel formats for 16-bit samples that run 0..32768 (the
// program's usual 16-bit scale): the core 16-bit types with bit 26 set.
// Little CMS has no formatter for them; registerLcms15BitFormatters adds
// one, and must run before the first transform on such buffers is made.
namespace Lcms15Bit {

constexpr uint32_t kFlag = 0x4000000;
constexpr uint32_t kRGB = 0x404001A;   // three samples
constexpr uint32_t kRGBA = 0x404009A;  // three samples and alpha
constexpr uint32_t kGray = 0x403000A;  // one sample
constexpr uint32_t kGrayA = 0x403008A; // one sample and alpha

// Registers the formatters with the library's global context; only the first
// call does anything. True once they are registered.
bool registerFormatters();

// 0..32768 to 0..65535 and back, rounded to nearest.
inline uint16_t to16(uint16_t v)
{
    return v >= 32768 ? 65535 : uint16_t((uint32_t(v) * 65535u + 16384u) >> 15);
}

inline uint16_t from16(uint16_t v)
{
    return uint16_t((uint32_t(v) * 32768u + 32767u) / 65535u);
}

} // namespace Lcms15Bit
