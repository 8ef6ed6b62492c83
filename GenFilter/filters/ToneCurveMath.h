#pragma once

// Small arithmetic shared by the tone-table builders and appliers. Everything
// is single precision and evaluated in a fixed order, so that the CPU results
// match the GPU kernels of the basic panel value for value.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace ToneCurveMath
{

// v limited to [lo, hi]; NaN gives lo.
inline float Clamp(float v, float lo, float hi)
{
    if (!(v > lo))
        return lo;
    return v < hi ? v : hi;
}

// A table position limited to [0, last]; NaN gives 0.
inline float ClampPosition(float p, float last)
{
    return Clamp(p, 0.0f, last);
}

// Linear interpolation between the entries at floor(p) and ceil(p); the entry
// itself when p is whole. p must lie in [0, n - 1].
template <typename T>
inline float ReadTable(T const* table, float p)
{
    // p is non-negative, so truncation is floor.
    int const i0 = int(p);
    float const f0 = float(i0);
    if (f0 == p)
        return float(table[i0]);
    float const f1 = f0 + 1.0f;
    return (f1 - p) * float(table[i0]) + (p - f0) * float(table[i0 + 1]);
}

// onepow(w, p): 0 for w <= 0, 1 - (1 - w)^p below 1, 1 + (w - 1)^p from 1 on.
inline float OnePow(float w, float p)
{
    if (w <= 0.0f)
        return 0.0f;
    if (w < 1.0f)
        return 1.0f - std::pow(1.0f - w, p);
    return 1.0f + std::pow(w - 1.0f, p);
}

// Replaces the mapped middle channel by the value that lies between the mapped
// largest and smallest in the proportion the input middle channel had, so the
// hue survives a per-channel curve. The case order decides ties. (Plain
// branches: neighbouring pixels mostly take the same case, and a branch-free
// pick through a role table proved slower on photographs.)
inline void KeepRatio(float r, float g, float b, float& R, float& G, float& B)
{
    if (r == g && g == b)
        return;
    bool const rg = r > g;
    bool const gb = g > b;
    bool const br = b > r;
    if (rg && gb)
        G = B + (g - b) / (r - b) * (R - B);
    else if (gb && br)
        B = R + (b - r) / (g - r) * (G - R);
    else if (br && rg)
        R = G + (r - g) / (b - g) * (B - G);
    else if (!rg && !gb)
        G = R + (g - r) / (b - r) * (B - R);
    else if (!gb && !br)
        B = G + (b - g) / (r - g) * (R - G);
    else
        R = B + (r - b) / (g - b) * (G - B);
}

// When a channel exceeds 1, pulls all three towards the luminance
// 0.3 R + 0.6 G + 0.1 B until the largest is 1.
inline void KeepUnit(float& R, float& G, float& B)
{
    if (!(R > 1.0f || G > 1.0f || B > 1.0f))
        return;
    float const L = Clamp(0.3f * R + 0.6f * G + 0.1f * B, 0.0f, 1.0f);
    float t = 1.0f;
    for (float const c : {R, G, B})
    {
        if (c > L)
        {
            float const q = (1.0f - L) / (c - L);
            if (q < t)
                t = q;
        }
    }
    R = L + t * (R - L);
    G = L + t * (G - L);
    B = L + t * (B - L);
}

// Throws std::invalid_argument unless n >= minimum and the table holds n entries.
inline void RequireEntries(char const* who, std::size_t tableSize, int64_t n, int64_t minimum)
{
    if (n < minimum)
        throw std::invalid_argument(std::string(who) + ": too few table entries requested");
    if (uint64_t(n) > tableSize)
        throw std::invalid_argument(std::string(who) + ": table holds fewer entries than requested");
}

// False when n is 0 (nothing to build); throws when either half cannot hold n
// >= 2 entries.
inline bool CheckPair(char const* who, std::vector<float> const& lowHalf, std::vector<float> const& highHalf, int64_t n)
{
    if (n == 0)
        return false;
    RequireEntries(who, lowHalf.size(), n, 2);
    RequireEntries(who, highHalf.size(), n, 2);
    return true;
}

// x = i / (n - 1), the sample point of entry i.
inline float SamplePoint(uint32_t i, uint32_t n)
{
    return float(i) / float(n - 1);
}

// Multiplies a curve y of [0, 1] into the low half; the gain at 0 is kept.
template <typename Curve>
void MultiplyLow(std::vector<float>& lowHalf, uint32_t n, Curve const& y)
{
    for (uint32_t i = 1; i < n; ++i)
    {
        float const x = SamplePoint(i, n);
        lowHalf[i] *= y(x) / x;
    }
}

// Multiplies a curve y of [1, 2] into the high half.
template <typename Curve>
void MultiplyHigh(std::vector<float>& highHalf, uint32_t n, Curve const& y)
{
    for (uint32_t i = 0; i < n; ++i)
    {
        float const X = 1.0f + SamplePoint(i, n);
        highHalf[i] *= y(X) / X;
    }
}

}  // namespace ToneCurveMath
