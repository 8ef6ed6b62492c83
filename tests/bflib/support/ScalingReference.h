/*
 * Recomputes by plain loops what the fast resamplers should produce, one function for the adaptive
 * scaler and one for the 4- and 8-tap scalers. The adaptive path turns each output column and row
 * into a source position, ReferenceKernels turns positions into normalised weights, and a
 * horizontal pass into a float image is followed by a vertical one. The tap path works out each
 * output pixel on its own, mirroring taps that fall outside the source. Results are compared for
 * exact equality, so the order and grouping of the float operations are part of the contract.
 */
#pragma once

// Literal, unoptimised transcriptions of the resamplers, for checking the
// vectorised code sample for sample.

#include <algorithm>
#include <cmath>
#include <memory>
#include <type_traits>
#include <vector>

#include "BFImageUtilsLanczos.h"
#include "Image.h"
#include "IntRect.h"
#include "ScalingTestImages.h"

namespace scaling_test
{

using namespace BFImageUtils;

// ---- A literal, unoptimised transcription of the adaptive scaler: a full
// intermediate image, kernels filled tap by tap, sums in the stated order.

struct ReferenceAxis
{
    std::vector<float> kernels;  // count x taps
    // First source pixel for each row of weights: weight k applies to pixel anchor + k.
    std::vector<int> anchors;
};

// Builds n weights for each position over the source range lo to hi, hi excluded. Taps outside are
// folded back onto pixels inside, so the n pixels from the anchor stay in range as long as n is at
// most hi - lo.
inline ReferenceAxis ReferenceKernels(std::vector<float> const& positions, int n, int lo, int hi, float const* lut)
{
    int const count = int(positions.size());
    ReferenceAxis axis;
    axis.kernels.assign(static_cast<size_t>(count) * n, 0.0f);
    axis.anchors.resize(count);
    int const h = n / 2;
    for (int i = 0; i < count; ++i)
    {
        float const p = positions[i];
        float* row = axis.kernels.data() + static_cast<size_t>(i) * n;
        int const t = static_cast<int>(std::ceil(p - static_cast<float>(h)));
        int const a = t < lo ? lo : std::min(t, hi - n);
        axis.anchors[i] = a;
        auto weight = [&](int q) {
            float const d = std::fabs(p - static_cast<float>(q));
            // Beyond the half-width the weight is zero, which also keeps the table index at 8191
            // or below. With h = 2 and d = 1 the index is floor(4095.5 + 0.5) = 4096.
            if (!(d < static_cast<float>(h)))
                return 0.0f;
            return lut[static_cast<int>(std::floor((d * 8191.0f) / static_cast<float>(h) + 0.5f))];
        };
        // Mirrors about the first pixel without repeating it. For p = 0.25, n = 4 and lo = 0, t is
        // -1 and the weight of tap -1 is added to pixel 1.
        if (t < lo)
            for (int q = t; q < lo; ++q)
                row[lo - q] += weight(q);
        for (int q = std::max(t, lo); q < std::min(hi, t + n); ++q)
            row[q - a] += weight(q);
        // This side does repeat the edge pixel. For p = 8.5, n = 4 and hi = 10, the anchor is 6
        // and tap 10 goes to row[3], which is pixel 9.
        if (lo <= t && t < hi && hi < t + n)
            for (int q = hi; q < t + n; ++q)
                row[n - 1 + hi - q] += weight(q);
        // Dividing by the sum makes the weights add up to one, apart from rounding, so flat areas
        // keep their level.
        float sum = 0.0f;
        for (int k = 0; k < n; ++k)
            sum += row[k];
        for (int k = 0; k < n; ++k)
            row[k] = row[k] / sum;
    }
    return axis;
}

template <typename T>
T ReferenceConvert(float v, double max)
{
    if (std::is_floating_point<T>::value)
    {
        if (v < 0.0f)
            return 0;
        return static_cast<T>(std::min(static_cast<double>(v), max));
    }
    // Integer samples round half up, so 2.5 gives 3. The range is tested before the cast; what is
    // not below the maximum, NaN included, becomes the maximum.
    if (v < 0.0f)
        return 0;
    if (v < static_cast<float>(max))
        return static_cast<T>(std::trunc(static_cast<double>(v) + 0.5));
    return static_cast<T>(max);
}

template <typename T>
void ReferenceLanczosAdapt(Image<T>& dst, Image<T> const& src, IntRect const& srcRect, IntRect const& dstRect)
{
    int const channels = src.organization.totalChannels;
    float const sx = float(srcRect.Width()) / float(dstRect.Width());
    float const sy = float(srcRect.Height()) / float(dstRect.Height());
    // The centres of the two rectangles are mapped onto each other. Enlarging 64 columns to 128
    // from 0 puts column 0 at 0 * 0.5 - 31.75 + 31.5 = -0.25.
    float const cSx = float(srcRect.left) + float(srcRect.Width() - 1) * 0.5f;
    float const cSy = float(srcRect.top) + float(srcRect.Height() - 1) * 0.5f;
    float const cDx = float(dstRect.left) + float(dstRect.Width() - 1) * 0.5f;
    float const cDy = float(dstRect.top) + float(dstRect.Height() - 1) * 0.5f;
    int const nx = NumberOfTaps(_numberOfLobes, sx, src.Width());
    int const ny = NumberOfTaps(_numberOfLobes, sy, src.Height());
    std::shared_ptr<float[]> lut = GetLanczosLUT(_numberOfLobes);

    // Each column's and row's own position.
    std::vector<float> us, vs;
    for (int x = dst.area.left; x < dst.area.right; ++x)
        us.push_back((float(x) * sx + (-(cDx * sx))) + cSx);
    // Equal in algebra to the column formula but grouped differently, so rounding can differ; the
    // two should not be unified.
    for (int y = dst.area.top; y < dst.area.bottom; ++y)
        vs.push_back((float(y) - cDy) * sy + cSy);
    ReferenceAxis const xs = ReferenceKernels(us, nx, src.area.left, src.area.right, lut.get());
    ReferenceAxis const ys = ReferenceKernels(vs, ny, src.area.top, src.area.bottom, lut.get());

    int const w = dst.Width();
    std::vector<float> inter(static_cast<size_t>(w) * src.Height() * channels);
    for (int r = 0; r < src.Height(); ++r)
        for (int i = 0; i < w; ++i)
            for (int c = 0; c < channels; ++c)
            {
                float acc = 0.0f;
                for (int k = 0; k < nx; ++k)
                    acc += xs.kernels[size_t(i) * nx + k] *
                           float(src.PixelAt(xs.anchors[i] + k, src.area.top + r)[c]);
                inter[(size_t(r) * w + i) * channels + c] = acc;
            }
    for (int j = 0; j < dst.Height(); ++j)
    {
        // Rows of inter count from 0, while anchors are in source coordinates.
        int const a = ys.anchors[j] - src.area.top;
        for (int s = 0; s < w * channels; ++s)
        {
            float acc = ys.kernels[size_t(j) * ny] * inter[size_t(a) * w * channels + s];
            for (int k = 1; k < ny; ++k)
                acc = acc + ys.kernels[size_t(j) * ny + k] * inter[size_t(a + k) * w * channels + s];
            dst.PixelAt(dst.area.left + s / channels, dst.area.top + j)[s % channels] =
                ReferenceConvert<T>(acc, scaling_test::FullScale<T>());
        }
    }
}


// A literal transcription of the tap scalers, without any row cache.
template <typename T>
void ReferenceTaps(int taps, Image<T>& dst, Image<T> const& src, IntRect const& sr, IntRect const& dr,
                   std::vector<float> const& kernel)
{
    int const first = taps == 4 ? -1 : -3;
    // Scales a distance of 2 (four taps) or 4 (eight taps) to 1, the end of the kernel table.
    float const factor = taps == 4 ? 0.5f : 0.25f;
    int const n = int(kernel.size());
    float const scx = float(sr.Width()) / float(dr.Width()), scy = float(sr.Height()) / float(dr.Height());
    float const cx = sr.left + float(sr.Width() - 1) * 0.5f, cy = sr.top + float(sr.Height() - 1) * 0.5f;
    float const dx = dr.left + float(dr.Width() - 1) * 0.5f, dy = dr.top + float(dr.Height() - 1) * 0.5f;
    // Mirrors without repeating the edge: for e = 10, -1 gives 1 and 10 gives 8. It folds once
    // only, so a tap must lie less than e pixels outside.
    auto reflect = [](int rho, int e) { return rho < 0 ? -rho : (rho > e - 1 ? 2 * (e - 1) - rho : rho); };
    auto weights = [&](float const* d, float* w) {
        float sum = 0.0f;
        for (int k = 0; k < taps; ++k)
        {
            // The index is cut, not rounded, and held at the last entry, since a distance can
            // exceed the kernel's reach.
            w[k] = kernel[std::min(int((d[k] * factor) * float(n - 1)), n - 1)];
            sum += w[k];
        }
        float const inv = 1.0f / sum;
        for (int k = 0; k < taps; ++k)
            w[k] = w[k] * inv;
    };
    int const P = int(src.pixelStep);
    double const max = scaling_test::FullScale<T>();
    for (int y = dst.area.top; y < dst.area.bottom; ++y)
    {
        float const Y = (float(y) - dy) * scy + cy;
        // The cast goes towards zero: Y = -0.25 gives 0, so four taps lie at distances 0.75, 0.25,
        // 1.25 and 2.25, the last past the table's end.
        int const by = int(Y);
        float d[8], wy[8];
        for (int k = 0; k < taps; ++k)
            d[k] = std::fabs(Y - float(by + first + k));
        weights(d, wy);
        for (int x = dst.area.left; x < dst.area.right; ++x)
        {
            float const X = (float(x) - dx) * scx + cx;
            int const bx = int(X);
            float const f = X - float(bx);
            float wx[8];
            // Columns measure from the fraction f, rows from the full position; the rounding may
            // differ, so each keeps its own form.
            for (int k = 0; k < taps; ++k)
                d[k] = std::fabs(f - float(first + k));
            weights(d, wx);
            for (int c = 0; c < P; ++c)
            {
                float h[8];
                for (int ky = 0; ky < taps; ++ky)
                {
                    int const row = src.area.top + reflect(by + first + ky - src.area.top, src.Height());
                    float acc = 0.0f;
                    for (int kx = 0; kx < taps; ++kx)
                    {
                        int const col = src.area.left + reflect(bx + first + kx - src.area.left, src.Width());
                        acc += wx[kx] * float(src.PixelAt(col, row)[c]);
                    }
                    h[ky] = acc;
                }
                float v = 0.0f;
                for (int ky = 0; ky < taps; ++ky)
                    v += wy[ky] * h[ky];
                double r = std::is_floating_point<T>::value ? double(v) : double(v) + 0.5;
                // Clamping follows the added half, so 255 for an 8-bit sample becomes 255.5, then
                // 255 again.
                r = std::min(std::max(r, 0.0), max);
                dst.PixelAt(x, y)[c] = std::is_floating_point<T>::value ? T(r) : T(std::trunc(r));
            }
        }
    }
}

}  // namespace scaling_test
