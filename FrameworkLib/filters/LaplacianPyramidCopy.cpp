// The pyramid's conversions between the caller's images and its float
// levels, and the clamp of a finished level to its legal range.
#include "LaplacianPyramid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace
{
// v clamped to [0, white]; a NaN stays NaN.
inline float clampKeepingNaN(float v, float white)
{
    // Both comparisons are false for a NaN, which is how it passes through unchanged.
    v = v < 0.0f ? 0.0f : v;
    return v > white ? white : v;
}

// Scales, clamps and then stores each colour sample. The destination's area gives the coordinates
// for both images, so the source must cover it. Channels beyond the given count are left
// untouched.
template <typename In, typename Out, typename Store>
void copyRows(BFImageBuffer const& s, BFImageBuffer& d, int channels, float scale, float white, int threads,
              Store store)
{
    IntRect const a = d.area;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = a.top; y < a.bottom; ++y)
    {
        In const* in = TypedSample<In>(s, a.left, y, 0);
        Out* out = TypedSample<Out>(d, a.left, y, 0);
        for (int x = a.left; x < a.right; ++x, in += s.pixelStep, out += d.pixelStep)
            for (int c = 0; c < channels; ++c)
                out[c] = store(clampKeepingNaN(float(in[c]) * scale, white));
    }
}
} // namespace

bool LaplacianPyramid::copy_an_image(BFImageBufferPtr source, BFImageBufferPtr destination)
{
    if (!source || !destination)
        return false;
    BFImageBuffer const& s = *source;
    BFImageBuffer& d = *destination;
    int const in = s.bytesPerSample;
    int const out = d.bytesPerSample;
    // A 16-bit to 16-bit copy is refused, as one side has to be float.
    bool const known = (in == 2 && out == 4) || (in == 4 && out == 4) || (in == 4 && out == 2);
    if (!known || s.IsPlanar() || d.IsPlanar())
        return false;
    // Nothing to copy counts as success, even if the source would fail the coverage test below.
    if (d.area.IsEmpty())
        return true;
    if (!d.area.EnclosedBy(s.area) || s.organization.colorChannels < d.organization.colorChannels)
        return false;
    int const channels = d.organization.colorChannels;
    float const white = float(d.maxValue);
    // Maps white to white: from a maximum of 1000 to one of 500 the scale is 0.5, so 800 becomes
    // 400, while 1200 becomes 600 and is clamped to 500.
    float const scale = white / float(s.maxValue);
    int const threads = threadsForArea(d.area, 4, 25000);
    // Once the 16-bit source is dealt with, the source is float and the destination's sample size
    // picks the copy. The cap at 65535 in the last case matters when the white value is larger,
    // since converting a float outside the 16-bit range is undefined.
    if (in == 2)
        copyRows<uint16_t, float>(s, d, channels, scale, white, threads, [](float v) { return v; });
    else if (out == 4)
        copyRows<float, float>(s, d, channels, scale, white, threads, [](float v) { return v; });
    else
        // Truncated toward zero; a NaN becomes 0.
        copyRows<float, uint16_t>(s, d, channels, scale, white, threads,
                                  [](float v) { return v >= 0.0f ? uint16_t(std::min(v, 65535.0f)) : uint16_t(0); });
    return true;
}

// Works in place on the colour channels of the image's whole area.
bool LaplacianPyramid::do_bounds_check(BFImageBufferPtr image)
{
    if (!image || image->IsPlanar() || (image->bytesPerSample != 2 && image->bytesPerSample != 4))
        return false;
    BFImageBuffer& b = *image;
    IntRect const a = b.area;
    if (a.IsEmpty())
        return true;
    int const channels = b.organization.colorChannels;
    int const threads = threadsForArea(a, 4, 25000);
    if (b.bytesPerSample == 2)
    {
        // Capped before the cast, which would otherwise wrap: a maximum of 65536 would turn into 0
        // and blacken the image. Unsigned samples need no lower bound.
        auto const white = uint16_t(std::min(b.maxValue, 65535));
#pragma omp parallel for schedule(static) num_threads(threads)
        for (int y = a.top; y < a.bottom; ++y)
        {
            uint16_t* p = TypedSample<uint16_t>(b, a.left, y, 0);
            for (int x = a.left; x < a.right; ++x, p += b.pixelStep)
                for (int c = 0; c < channels; ++c)
                    p[c] = std::min(p[c], white);
        }
        return true;
    }
    // Float samples can be negative, so they are clamped at both ends; a NaN survives.
    float const white = float(b.maxValue);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = a.top; y < a.bottom; ++y)
    {
        float* p = TypedSample<float>(b, a.left, y, 0);
        for (int x = a.left; x < a.right; ++x, p += b.pixelStep)
            for (int c = 0; c < channels; ++c)
                p[c] = clampKeepingNaN(p[c], white);
    }
    return true;
}
