#pragma once

// The image that the test peer hands over and what it expects back. Shared by
// the peer program and the tests.

#include <cstdint>

namespace PeerImage
{

constexpr int Width = 300;
constexpr int Height = 200;
constexpr int Channels = 4; // RGBA, one byte each
constexpr int LayoutCode = 3;
constexpr int ProfileSize = 1000;

inline uint8_t inputSample(int x, int y, int c)
{
    return static_cast<uint8_t>(x * 7 + y * 13 + c * 29);
}

// The application side answers with the inverted image.
inline uint8_t outputSample(int x, int y, int c)
{
    return static_cast<uint8_t>(255 - inputSample(x, y, c));
}

inline uint8_t profileByte(int i)
{
    return static_cast<uint8_t>(i * 3 + 1);
}

} // namespace PeerImage
