/*
 * Packs four-letter text into 32-bit integers that can serve as compile-time constants, and names
 * the keys built that way.
 */
#pragma once

#include <cstdint>

namespace hostplugin {

// A four-character code read big-endian: 'SsPS' is 0x53735053.
constexpr int32_t fourCharCode(const char (&text)[5])
{
    // Going through uint8_t first keeps a character above 127 from sign-extending over the higher
    // bytes.
    return int32_t((uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
                   (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3])));
}

namespace keys {
constexpr int32_t SettingsText = fourCharCode("SsPS");
constexpr int32_t NewLayer = fourCharCode("NLnl");
constexpr int32_t ReplayChannel = fourCharCode("NLrt");
constexpr int32_t ReplayProcess = fourCharCode("NLri");
constexpr int32_t ReplayLayerName = fourCharCode("NLln");
constexpr int32_t SourceWidth = fourCharCode("SSow");
constexpr int32_t SourceHeight = fourCharCode("SSoh");
} // namespace keys

} // namespace hostplugin
