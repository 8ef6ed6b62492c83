/*
 * Provides noise estimates from a gain and offset model and two filters for interleaved 16-bit RGB
 * buffers. Both filters read samples from the source and write results to the destination, so no
 * pixel depends on a neighbour that was already filtered. They address pixels by area coordinates,
 * which lets the source be larger than the destination.
 */
#include "RawPixelUtilities.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "BFImageBuffer.h"

namespace {

bool IsRgb16(BFImageBuffer const& b)
{
    return b.bytesPerSample == 2 && !b.IsPlanar() && b.pixelStep >= 3;
}

// x and y are coordinates of the buffer's area, not offsets from its corner; callers keep them
// inside that area.
uint16_t SampleAt(BFImageBuffer const& b, int x, int y, int c)
{
    return static_cast<uint16_t const*>(b(Vector2<int>(x, y), 0))[c];
}

}  // namespace

float NoiseSigma(GainOffsetNoiseModel const& model, float level)
{
    float const l = std::min(std::max(level, 0.0f), 1.0f);
    return std::sqrt(model.gain * l + model.offset);
}

// Equals NoiseSigma at level 0.1 divided by 0.1. With gain 0.001 and offset 0 the ratio is about
// 0.1, so a value of 0.05 gives true and 0.2 gives false.
bool IsBelowNoiseFloor(GainOffsetNoiseModel const& model, float value)
{
    return std::sqrt(0.1f * model.gain + model.offset) / 0.1f > value;
}

void ClampToCrossRange(DemosaicOptions const&, BFImageBuffer const& source, BFImageBuffer& destination)
{
    if (!IsRgb16(source) || !IsRgb16(destination))
        return;
    IntRect const& a = destination.area;
    if (a.IsEmpty() || !a.EnclosedBy(source.area))
        return;
    for (int y = a.top; y < a.bottom; ++y)
    {
        auto* out = static_cast<uint16_t*>(destination(Vector2<int>(a.left, y), 0));
        for (int x = a.left; x < a.right; ++x, out += destination.pixelStep)
            for (int c = 0; c < 3; ++c)
            {
                uint16_t const centre = SampleAt(source, x, y, c);
                // Neighbours count as missing outside the destination's area, even where the
                // source has them. The centre then stands in and belongs to the range itself, so
                // pixels on the area's edge come out unchanged.
                uint16_t const n[4] = {x + 1 < a.right ? SampleAt(source, x + 1, y, c) : centre,
                                       x > a.left ? SampleAt(source, x - 1, y, c) : centre,
                                       y + 1 < a.bottom ? SampleAt(source, x, y + 1, c) : centre,
                                       y > a.top ? SampleAt(source, x, y - 1, c) : centre};
                uint16_t const lo = std::min(std::min(n[0], n[1]), std::min(n[2], n[3]));
                uint16_t const hi = std::max(std::max(n[0], n[1]), std::max(n[2], n[3]));
                // An isolated peak is cut to its highest neighbour: 500 among 100, 120, 130 and
                // 110 becomes 130.
                out[c] = centre < lo ? lo : (centre >= hi ? hi : centre);
            }
    }
}

void DirectionalReestimate(DemosaicOptions const&, BFImageBuffer const& source, BFImageBuffer& destination)
{
    destination.CopyFrom(source.area, source);
    if (!IsRgb16(source) || !IsRgb16(destination))
        return;
    IntRect const& a = destination.area;
    if (a.IsEmpty() || !a.EnclosedBy(source.area))
        return;
    // Unit steps of the directions up, down, left, right; opposite(d) = d ^ 1.
    static int const kDx[4] = {0, 0, -1, 1};
    static int const kDy[4] = {-1, 1, 0, 0};
    // The estimates read up to 5 pixels away, so these bounds keep each read inside the area; one
    // less than 11 pixels wide or high keeps the plain copy. The 64-bit counters keep the
    // additions from overflowing.
    for (int64_t y = int64_t(a.top) + 5; y <= int64_t(a.bottom) - 6; ++y)
        for (int64_t x = int64_t(a.left) + 5; x <= int64_t(a.right) - 6; ++x)
        {
            auto* out = static_cast<uint16_t*>(destination(Vector2<int>(int(x), int(y)), 0));
            for (int h = 0; h < 2; ++h)
            {
                auto at = [&](int d, int k) {
                    return float(SampleAt(source, int(x) + kDx[d] * k, int(y) + kDy[d] * k, h));
                };
                float const q = float(SampleAt(source, int(x), int(y), h));
                float weighted = 0.0f;
                float weights = 0.0f;
                for (int d = 0; d < 4; ++d)
                {
                    // Extrapolates from samples 1 to 5 in direction d plus the centre. The
                    // differences vanish on a flat patch and 23 + 23 + 2 = 48, so a constant 1000
                    // is estimated as 1000.
                    float const e =
                        (40.0f * (q - at(d, 2)) + 8.0f * (at(d, 2) - at(d, 4)) + 23.0f * (at(d, 1) + at(d, 3)) +
                         2.0f * at(d, 5)) /
                        48.0f;
                    // Smooth directions count more: no differences give weight 1, differences
                    // adding up to 99 give 0.01. The + 1 prevents a division by zero.
                    float const w =
                        1.0f / (std::fabs(at(d, 1) - at(d, 3)) + std::fabs(at(d, 3) - at(d ^ 1, 5)) + 1.0f);
                    weighted += w * e;
                    weights += w;
                }
                float const v = std::min(std::max(std::floor(weighted / weights), 0.0f), 65535.0f);
                // The centre is left out of the range, so a pixel that stands out from all 8
                // neighbours is pulled back to their range.
                float lo = 65535.0f, hi = 0.0f;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx)
                        if (dx != 0 || dy != 0)
                        {
                            float const s = float(SampleAt(source, int(x) + dx, int(y) + dy, h));
                            lo = std::min(lo, s);
                            hi = std::max(hi, s);
                        }
                out[h] = uint16_t(v < lo ? lo : std::min(v, hi));
            }
        }
}
