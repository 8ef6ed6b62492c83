#pragma once

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "CreativeTestImages.h"

#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

// Float images and abort testers for the detail and white-balance stage tests.
namespace detailtest {

// A zeroed float image, as creativetest::makeImage.
inline BFImageBufferPtr MakeFloat(IntRect const& area, int channels = 3, bool alpha = false)
{
    return creativetest::makeImage(area, channels, alpha);
}

inline float& At(BFImageBuffer const& image, int x, int y, int c)
{
    return creativetest::at(image, x, y, c);
}

// A smooth gradient with fine detail and some noise-like texture: no two
// neighbours equal, values in 0.05 .. 0.95.
inline BFImageBufferPtr MakeTextured(IntRect const& area, int channels = 3, bool alpha = false)
{
    auto image = MakeFloat(area, channels, alpha);
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            for (int c = 0; c < image->organization.totalChannels; ++c)
            {
                uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(c + 1) * 83492791u;
                h ^= h >> 13;
                h *= 0x5bd1e995u;
                h ^= h >> 15;
                float const noise = float(h & 1023u) / 1023.0f;
                float const base = 0.5f + 0.3f * std::sin(0.05f * float(x + 7 * c)) * std::cos(0.043f * float(y));
                float const edge = ((x / 16 + y / 16) % 2) ? 0.1f : -0.1f;
                At(*image, x, y, c) = base + edge + 0.08f * (noise - 0.5f);
            }
    return image;
}

// The denoise's recursive smoothing reaches past any tile margin, with a
// weight that halves per pixel: strips agree within half an 8-bit level.
constexpr float kStripTolerance = 2e-3f;

// The largest difference over a's area (both must cover it); infinity for
// different areas.
inline float LargestDifference(BFImageBuffer const& a, BFImageBuffer const& b, int channels)
{
    if (!(a.area == b.area))
        return std::numeric_limits<float>::infinity();
    float worst = 0.0f;
    for (int y = a.area.top; y < a.area.bottom; ++y)
        for (int x = a.area.left; x < a.area.right; ++x)
            for (int c = 0; c < channels; ++c)
                worst = std::max(worst, std::fabs(At(a, x, y, c) - At(b, x, y, c)));
    return worst;
}

// Bit-for-bit equality over a's area (both must cover it).
inline bool SameSamples(BFImageBuffer const& a, BFImageBuffer const& b, int channels)
{
    if (!(a.area == b.area))
        return false;
    for (int y = a.area.top; y < a.area.bottom; ++y)
        for (int x = a.area.left; x < a.area.right; ++x)
            for (int c = 0; c < channels; ++c)
            {
                float const u = At(a, x, y, c);
                float const v = At(b, x, y, c);
                if (std::memcmp(&u, &v, sizeof u) != 0)
                    return false;
            }
    return true;
}

// Aborts once it has been asked `allowed` times.
class AbortAfter : public AbortTester
{
public:
    explicit AbortAfter(int allowed_) : allowed(allowed_) {}
    bool AbortRequested() override { return calls.fetch_add(1) >= allowed; }
    std::atomic<int> calls{0};
    int allowed;
};

// Throws std::bad_alloc once it has been asked `allowed` times, standing in
// for an allocation that fails in the middle of a task.
class OutOfMemoryAfter : public AbortTester
{
public:
    explicit OutOfMemoryAfter(int allowed_) : allowed(allowed_) {}
    bool AbortRequested() override
    {
        if (calls.fetch_add(1) >= allowed)
            throw std::bad_alloc();
        return false;
    }
    std::atomic<int> calls{0};
    int allowed;
};

} // namespace detailtest
