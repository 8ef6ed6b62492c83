#pragma once

#include <cstdint>

namespace amplon {

// 16-bit samples in files run 0 .. 65535, in the application 0 .. 32768.
// The two mappings round so that a working value survives a file round trip.
inline uint16_t WorkingFromFile(uint32_t v)
{
    return uint16_t((v * 32768u + 32768u) / 65535u);
}

inline uint16_t FileFromWorking(uint32_t v)
{
    if (v > 32768u)
        v = 32768u;
    return uint16_t((v * 65535u + 16384u) >> 15);
}

// A working 16-bit sample as 8 bits for an 8-bit file.
inline uint8_t ByteFromWorking(uint32_t v)
{
    if (v > 32768u)
        v = 32768u;
    return uint8_t((v * 255u + 16384u) >> 15);
}

} // namespace amplon
