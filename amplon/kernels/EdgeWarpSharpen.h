#pragma once

#include <algorithm>
#include <cmath>

#include "AbortTester.h"
#include "GaussianBlur.h"
#include "GreyPlaneFromImage.h"
#include "Image.h"
#include "ProgressRange.h"
#include "SampleTraits.h"
#include "SingleChannelImage.h"

namespace amplon {

// Narrows soft edges of an enlarged strip: every destination pixel is
// resampled (bilinear, rounded) from a position moved along the gradient of a
// blurred edge-strength map, so pixels on an edge's flanks are taken from
// nearer its flat sides. source is a copy of destination (same area and
// layout); factors are the horizontal and vertical enlargement factors. A
// source under 2 x 2 pixels is copied unchanged.
template <typename T>
void EdgeWarpSharpen(Image<T> const& source, Image<T>& destination, double const factors[2],
                     ProgressUpdateSink& progress, AbortTester& abort, float amount)
{
    IntRect const& sa = source.area;
    if (sa.Width() < 2 || sa.Height() < 2)
    {
        destination.CopyFrom(source, destination.area);
        return;
    }
    ProgressRange mapRange(progress, 0.0, 0.5);
    float const s = float(std::max(factors[0], factors[1]));
    SingleChannelImage<T> L(sa);
    GreyPlaneFromImage(source, L, abort);
    float const e = std::sqrt(amount) * std::sqrt(s) * 0.9f;
    int const margin = std::max(1, int(std::ceil(4.0f * e)));
    IntRect const gArea = destination.area.Expanded(margin);
    SingleChannelImage<T> G(gArea);
    int const m = int(std::floor(s + 0.5f));
    auto lumRow = [&L, &sa](int y) { return TypedSample<T>(L, sa.left, std::clamp(y, sa.top, sa.bottom - 1), 0); };
    auto column = [&sa](int x) { return std::clamp(x, sa.left, sa.right - 1) - sa.left; };
    float const full = float(SampleTraits<T>::kFullScale);
    double const total = double(gArea.Width()) * gArea.Height();
    for (int y = gArea.top; y < gArea.bottom; ++y)
    {
        abort.ThrowIfAbortRequested();
        T const* centre = lumRow(y);
        T const* above = lumRow(y - m);
        T const* below = lumRow(y + m);
        T* out = TypedSample<T>(G, gArea.left, y, 0);
        for (int x = gArea.left; x < gArea.right; ++x, ++out)
        {
            int const cx = column(x);
            float const P = float(centre[column(x - m)]), J = float(centre[column(x + m)]);
            float const N = float(above[cx]), R = float(below[cx]);
            float const v = std::trunc(std::fabs(J - P) * 0.5f + std::fabs(R - N) * 0.5f);
            *out = static_cast<T>(v >= full ? full : (v <= 0.0f ? 0.0f : v));
        }
        mapRange.UpdateProgress(double(y - gArea.top + 1) * gArea.Width() / total);
    }
    GaussianBlur(G, abort, true, nullptr, double(e), 0.0, 1.0);

    float const k = s * amount * 4.0f / full;
    int const channels = destination.organization.totalChannels;
    IntRect const& d = destination.area;
    if (d.IsEmpty() || channels < 1)
        return;
    // Positions stay inside the source; the last column and row are read
    // exactly (a limit below them would blend them with their neighbours
    // even where nothing moves).
    float const maxX = float(sa.right - 1), maxY = float(sa.bottom - 1);
    for (int y = d.top; y < d.bottom; ++y)
    {
        T* out = TypedSample<T>(destination, d.left, y, 0);
        T const* gRow = TypedSample<T>(G, d.left, y, 0);
        int64_t const gStride = G.rowStep;
        for (int x = d.left; x < d.right; ++x, out += destination.pixelStep)
        {
            T const* g = gRow + (x - d.left);
            float const gx = float(g[1]) - float(g[-1]);
            float const gy = float(g[gStride]) - float(g[-gStride]);
            float sx = float(x) - k * gx;
            sx = sx < float(sa.left) ? float(sa.left) : std::min(sx, maxX);
            float sy = float(y) - k * gy;
            sy = sy < float(sa.top) ? float(sa.top) : std::min(sy, maxY);
            int const x0 = std::min(int(sx), sa.right - 2), y0 = std::min(int(sy), sa.bottom - 2);
            float const fx = sx - float(x0), fy = sy - float(y0);
            T const* p00 = TypedSample<T>(source, x0, y0, 0);
            T const* p01 = p00 + source.rowStep;
            T const* p10 = p00 + source.pixelStep;
            T const* p11 = p01 + source.pixelStep;
            float const gx0 = 1.0f - fx, gy0 = 1.0f - fy;
            for (int c = 0; c < channels; ++c)
            {
                float const v = ((float(p00[c]) * gx0 * gy0 + float(p01[c]) * gx0 * fy) + float(p10[c]) * fx * gy0) +
                                float(p11[c]) * fx * fy;
                out[c] = SampleTraits<T>::FromReal(double(v));
            }
        }
    }
}

} // namespace amplon
