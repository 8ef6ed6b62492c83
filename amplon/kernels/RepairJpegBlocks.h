#pragma once

#include <algorithm>
#include <cmath>

#include "AbortTester.h"
#include "BFMath.h"
#include "Image.h"
#include "IntRect.h"
#include "ProgressUpdateSink.h"
#include "SampleTraits.h"
#include "Vector2.h"

namespace amplon {

// The limits of the block repair from the blockiness strength and amount.
struct JpegRepairLimits
{
    int threshold = 1;     // T: steps above it count as real edges (1 .. 80, sample units)
    double u = 0.25;       // pull at the border, 0.25 .. 0.75
    double f[4] = {};      // pull by distance from the border
    int D[4] = {};         // limited corrections of large steps

    JpegRepairLimits(float amount, float strength)
    {
        double const a = (double(strength) - 1.5) / 4.5;
        threshold = a < 0.0 ? 1 : (a > 1.0 ? 80 : int(std::floor(79.0 * a + 1.5)));
        u = double(amount) * 0.5 + 0.25;
        f[0] = u;
        f[1] = u * 0.5;
        f[2] = u * 0.25;
        f[3] = u * 0.125;
        for (int k = 0; k < 4; ++k)
            D[k] = int(std::floor(f[k] * (threshold * 0.5) + 0.5));
    }
};

namespace detail {

// The repair of one colour channel across one border; P(k) = sample(k) for
// k = -3 .. 4, P(0) and P(1) touching the border. lo and hi bound k by the
// image; opaque(k) tells whether pixel k may be pulled.
template <typename T, typename Sample, typename Opaque>
void RepairBorder(Sample P, int lo, int hi, Opaque opaque, JpegRepairLimits const& limits)
{
    int const full = SampleTraits<T>::kFullScale;
    if (lo <= -3 && hi >= 4)
    {
        int const v0 = P(0), v1 = P(1);
        if (P(-3) == v0 && P(-2) == v0 && P(-1) == v0 && P(2) == v1 && P(3) == v1 && P(4) == v1)
        {
            int const d = v1 - v0;
            auto r = [d](int n) { return int(std::floor(n * d * 0.0625 + 0.5)); };
            int const add[8] = {r(1), r(3), r(5), r(7), -r(7), -r(5), -r(3), -r(1)};
            for (int k = -3; k <= 4; ++k)
                P(k) = T(std::clamp(int(P(k)) + add[k + 3], 0, full));
            return;
        }
    }
    auto pull = [&](int i, int j, int distance) {
        int a = P(i), b = P(j);
        if (std::abs(a - b) > limits.threshold)
        {
            int const D = limits.D[distance];
            if (a > b)
            {
                a -= D;
                b += D;
            }
            else
            {
                a += D;
                b -= D;
            }
        }
        else
        {
            int const e = int(std::floor((a - b) * 0.5 * limits.f[distance] + 0.5));
            a -= e;
            b += e;
        }
        P(i) = T(a);
        P(j) = T(b);
    };
    pull(0, 1, 0);
    if (lo <= -1 && opaque(-1) && opaque(0))
        pull(-1, 0, 1);
    if (lo <= -2 && opaque(-2) && opaque(-1))
        pull(-2, -1, 2);
    if (lo <= -3 && opaque(-3) && opaque(-2))
        pull(-3, -2, 3);
    if (hi >= 2 && opaque(1) && opaque(2))
        pull(1, 2, 1);
    if (hi >= 3 && opaque(2) && opaque(3))
        pull(2, 3, 2);
    if (hi >= 4 && opaque(3) && opaque(4))
        pull(3, 4, 3);
}

} // namespace detail

// Smooths the steps that JPEG compression leaves along its block borders, on
// a strip's working copy (area moved to (0, 0)): first the vertical borders
// row by row, then the horizontal ones column by column. A step between two
// flat runs becomes a ramp; otherwise the samples beside the border are
// pulled toward each other, less with every pixel of distance, and by a
// limited amount across large steps. The borders are found in the frame the
// grid was measured in: column i is a border when
// (tileArea.left + i - analysisOrigin.x) mod blockSize equals phase.x (rows
// likewise), whatever the strip's position. Nothing happens below strength 1.5.
template <typename T>
void RepairJpegBlocks(IntRect const& tileArea, Vector2<int> const& analysisOrigin, Image<T>& image,
                      int const phase[2], int blockSize, float amount, float strength, AbortTester& abort,
                      ProgressUpdateSink& progress)
{
    if (!(strength >= 1.5f) || blockSize < 1)
        return;
    JpegRepairLimits const limits(amount, strength);
    PixelOrganization const& org = image.organization;
    int const colours = org.colorChannels;
    IntRect const& r = image.area;
    auto opaquePixel = [&](int x, int y) { return !org.hasAlpha || image.PixelAt(x, y)[org.AlphaIndex()] != T(0); };
    int const ox = tileArea.left - r.left - analysisOrigin.x;
    int const oy = tileArea.top - r.top - analysisOrigin.y;
    int const W = r.Width(), H = r.Height();

    for (int y = r.top; y < r.bottom; ++y)
    {
        abort.ThrowIfAbortRequested();
        progress.UpdateProgress(double(y - r.top) / H * 0.5);
        for (int i = r.left; i <= r.right - 2; ++i)
        {
            if (Positive_iMod(i + ox, blockSize) != phase[0])
                continue;
            if (colours < 1 || !opaquePixel(i, y) || !opaquePixel(i + 1, y))
                continue;
            int const lo = std::max(-3, r.left - i), hi = std::min(4, r.right - 1 - i);
            for (int c = 0; c < colours; ++c)
            {
                int const channel = org.ColorStart() + c;
                auto P = [&](int k) -> T& { return image.PixelAt(i + k, y)[channel]; };
                detail::RepairBorder<T>(P, lo, hi, [&](int k) { return opaquePixel(i + k, y); }, limits);
            }
        }
    }
    for (int x = r.left; x < r.right; ++x)
    {
        abort.ThrowIfAbortRequested();
        progress.UpdateProgress(double(x - r.left) / W * 0.5 + 0.5);
        for (int j = r.top; j <= r.bottom - 2; ++j)
        {
            if (Positive_iMod(j + oy, blockSize) != phase[1])
                continue;
            if (colours < 1 || !opaquePixel(x, j) || !opaquePixel(x, j + 1))
                continue;
            int const lo = std::max(-3, r.top - j), hi = std::min(4, r.bottom - 1 - j);
            for (int c = 0; c < colours; ++c)
            {
                int const channel = org.ColorStart() + c;
                auto P = [&](int k) -> T& { return image.PixelAt(x, j + k)[channel]; };
                detail::RepairBorder<T>(P, lo, hi, [&](int k) { return opaquePixel(x, j + k); }, limits);
            }
        }
    }
}

} // namespace amplon
