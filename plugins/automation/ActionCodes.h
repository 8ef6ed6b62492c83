#pragma once

#include <cstdint>

namespace automation {

// A four-character code read big-endian: 'CnvS' is 0x436E7653.
constexpr uint32_t code(const char (&text)[5])
{
    return (uint32_t(uint8_t(text[0])) << 24) | (uint32_t(uint8_t(text[1])) << 16) | (uint32_t(uint8_t(text[2])) << 8) |
           uint32_t(uint8_t(text[3]));
}

// A host step that failed, with the host's code.
struct ActionFailure
{
    int32_t code;
};

// The results the host expects of an automation plug-in, from a failure's
// code: 32-bit codes as they are, the host's 16-bit errors by their meaning.
class ActionCodes
{
public:
    static int32_t resultOf(int32_t failure);
};

} // namespace automation
