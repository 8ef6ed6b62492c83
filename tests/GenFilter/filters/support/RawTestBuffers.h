/*
 * Creates zeroed buffers and then reads, writes and fills them through typed references to single
 * samples. The 16-bit pixel helpers all go through At16, so they need a two-byte buffer with
 * channels 0..2 present. Coordinates are those of the buffer's area, which need not start at 0,0.
 */
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "BFImageBuffer.h"

// Small builders and readers for the raw colour tests.
namespace rawtest {

// Each sample is zeroed by a write of its own width; any size other than 1 or 2 is written as a
// float.
inline BFImageBuffer MakeBuffer(IntRect const& area, int bytesPerSample = 2, int channels = 3)
{
    PixelOrganization org(ColorModelRGB, channels, false);
    if (channels == 1)
        org = PixelOrganization::SingleChannel();
    BFImageBuffer b(org, area, bytesPerSample);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < channels; ++c)
            {
                void* p = b(Vector2<int>(x, y), c);
                if (bytesPerSample == 2)
                    *static_cast<uint16_t*>(p) = 0;
                else if (bytesPerSample == 1)
                    *static_cast<uint8_t*>(p) = 0;
                else
                    *static_cast<float*>(p) = 0.0f;
            }
    return b;
}

inline BFImageBuffer MakeRgb16(int w, int h, int left = 0, int top = 0)
{
    return MakeBuffer(IntRect(left, top, left + w, top + h), 2, 3);
}

// The buffer may be const and its samples still be written, which the fill helpers below rely on.
// The cast is unchecked, so the sample size must be two bytes.
inline uint16_t& At16(BFImageBuffer const& b, int x, int y, int c)
{
    return *static_cast<uint16_t*>(b(Vector2<int>(x, y), c));
}

inline uint8_t& At8(BFImageBuffer const& b, int x, int y, int c)
{
    return *static_cast<uint8_t*>(b(Vector2<int>(x, y), c));
}

inline float& AtF(BFImageBuffer const& b, int x, int y, int c)
{
    return *static_cast<float*>(b(Vector2<int>(x, y), c));
}

using Rgb = std::array<int, 3>;

inline Rgb Pixel16(BFImageBuffer const& b, int x, int y)
{
    return Rgb{At16(b, x, y, 0), At16(b, x, y, 1), At16(b, x, y, 2)};
}

// Values outside 0..65535 wrap in the cast: 65536 is stored as 0.
inline void SetPixel16(BFImageBuffer const& b, int x, int y, Rgb const& v)
{
    for (int c = 0; c < 3; ++c)
        At16(b, x, y, c) = uint16_t(v[size_t(c)]);
}

inline void Fill16(BFImageBuffer const& b, Rgb const& v)
{
    for (int y = b.area.top; y < b.area.bottom; ++y)
        for (int x = b.area.left; x < b.area.right; ++x)
            SetPixel16(b, x, y, v);
}

// Every sample of channels 0..2, row by row, for whole-buffer comparisons.
inline std::vector<int> Samples16(BFImageBuffer const& b)
{
    std::vector<int> out;
    for (int y = b.area.top; y < b.area.bottom; ++y)
        for (int x = b.area.left; x < b.area.right; ++x)
            for (int c = 0; c < 3; ++c)
                out.push_back(At16(b, x, y, c));
    return out;
}

// Deterministic pseudo-random 16-bit content (a small LCG).
inline void FillNoise16(BFImageBuffer const& b, uint32_t seed, int lo = 0, int hi = 65535)
{
    uint32_t s = seed;
    for (int y = b.area.top; y < b.area.bottom; ++y)
        for (int x = b.area.left; x < b.area.right; ++x)
            for (int c = 0; c < 3; ++c)
            {
                // The state wraps at 32 bits by unsigned arithmetic. Its low 8 bits are dropped
                // because the low bits of such a generator repeat in short cycles. With lo=100 and
                // hi=103 the remainder is 0..3, so samples are 100..103, both ends included.
                s = s * 1664525u + 1013904223u;
                At16(b, x, y, c) = uint16_t(lo + int((s >> 8) % uint32_t(hi - lo + 1)));
            }
}

}  // namespace rawtest
