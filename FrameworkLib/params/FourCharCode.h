#pragma once

// Four-character codes: 32-bit keys whose bytes, from the most significant
// down, read as text ("EXva" is 0x45587661).
constexpr int fourCharCode(const char (&text)[5])
{
    return static_cast<int>((static_cast<unsigned>(static_cast<unsigned char>(text[0])) << 24)
                            | (static_cast<unsigned>(static_cast<unsigned char>(text[1])) << 16)
                            | (static_cast<unsigned>(static_cast<unsigned char>(text[2])) << 8)
                            | static_cast<unsigned>(static_cast<unsigned char>(text[3])));
}
