#pragma once

#include <cstdint>

namespace amplon {

// The int of a four-character code, its characters read big-endian:
// FourCharCode("SSha") is 0x53536861.
constexpr int FourCharCode(char const (&text)[5])
{
    return int((uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) |
               (uint32_t(uint8_t(text[2])) << 8) | uint32_t(uint8_t(text[3])));
}

} // namespace amplon
