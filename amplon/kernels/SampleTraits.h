#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "FloatingPointRules.h"

namespace amplon {

// v + 0.5 limited to 0 .. full (NaN to 0), for a truncating conversion.
inline double RoundedInRange(double v, double full)
{
    double const r = v + 0.5;
    if (!(r > 0.0))
        return 0.0;
    return r < full ? r : full;
}

// FromReal(double(v)) of an integer sample type with the given full scale,
// in single precision: below -0.5 (and NaN) 0, from full - 0.5 on full,
// else floor(v + 0.5) as the truncation plus whether the (exact) fraction
// reaches one half. No double and no branch, so loops over it vectorise.
template <int Full>
inline int RoundedFloatInRange(float v)
{
    float const low = v > -0.5f ? v : -0.5f;
    float const c = low < float(Full) - 0.5f ? low : float(Full) - 0.5f;
    int const i = int(c);
    return i + int(c - float(i) >= 0.5f);
}

// trunc(v) limited to 0 .. Full (NaN to 0): a real result whose fraction is
// dropped, not rounded. No branch, so loops over it vectorise.
template <int Full>
inline int TruncatedFloatInRange(float v)
{
    float const low = v > 0.0f ? v : 0.0f;
    return int(low < float(Full) ? low : float(Full));
}

// What the kernels need to know of a sample type: its full scale, how it
// enters and leaves the rasterizer's 12-bit working range, premultiplication
// and how a real result is written back. The 8-bit and 16-bit kernels are one
// code through this trait.
template <typename T>
struct SampleTraits;

template <>
struct SampleTraits<unsigned char>
{
    static constexpr bool kInteger = true;
    static constexpr int kFullScale = 255;
    // Entries of the bilateral range table: every possible difference.
    static constexpr int kRangeTableSize = 256;

    static int ToWorking(int s) { return (s * 4096 + 128) / 255; }
    // Rounded, so that every level comes back as it went in.
    static int FromWorking(int v) { return (std::clamp(v, 0, 4096) * 255 + 2048) >> 12; }
    static int Premultiply(uint32_t c, uint32_t a) { return int((a * c + 127u) / 255u); }
    // trunc(clamp(v + 0.5, 0, 255)); NaN gives 0.
    static unsigned char FromReal(double v) { return static_cast<unsigned char>(RoundedInRange(v, 255.0)); }
    // FromReal(double(v)), the same bits.
    static unsigned char FromFloat(float v) { return static_cast<unsigned char>(RoundedFloatInRange<255>(v)); }
    static unsigned char FromFloatTruncated(float v) { return static_cast<unsigned char>(TruncatedFloatInRange<255>(v)); }
};

template <>
struct SampleTraits<unsigned short>
{
    static constexpr bool kInteger = true;
    static constexpr int kFullScale = 32768;
    static constexpr int kRangeTableSize = 32769;

    // The working range keeps 12 of the 15 bits; rounding to the nearest
    // multiple of 8 (instead of dropping the low bits) keeps flat areas level
    // on average.
    static int ToWorking(int s) { return (s + 4) >> 3; }
    static int FromWorking(int v) { return std::clamp(v, 0, 4096) << 3; }
    static int Premultiply(uint32_t c, uint32_t a) { return int((a * c + 16384u) >> 15); }
    // trunc(clamp(v + 0.5, 0, 32768)); NaN gives 0.
    static unsigned short FromReal(double v) { return static_cast<unsigned short>(RoundedInRange(v, 32768.0)); }
    // FromReal(double(v)), the same bits.
    static unsigned short FromFloat(float v) { return static_cast<unsigned short>(RoundedFloatInRange<32768>(v)); }
    static unsigned short FromFloatTruncated(float v)
    {
        return static_cast<unsigned short>(TruncatedFloatInRange<32768>(v));
    }
};

template <>
struct SampleTraits<float>
{
    static constexpr bool kInteger = false;
    static constexpr float kFullScale = 1.0f;
    static constexpr int kRangeTableSize = 0;

    static float Premultiply(float c, float a) { return c * a; }
    static float FromReal(double v) { return static_cast<float>(v); }
    static float FromFloat(float v) { return v; }
    static float FromFloatTruncated(float v) { return v; }
};

// Straight colour from colour premultiplied by alpha a > 0, limited to full
// scale: (c * full + a / 2) / a, truncated.
template <typename T>
T Unpremultiplied(T c, T a)
{
    if constexpr (!SampleTraits<T>::kInteger)
        return std::min(c / a, 1.0f);
    uint32_t const full = uint32_t(SampleTraits<T>::kFullScale);
    uint32_t const e = (uint32_t(c) * full + uint32_t(a) / 2u) / uint32_t(a);
    return static_cast<T>(std::min(e, full));
}

} // namespace amplon
