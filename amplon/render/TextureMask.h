#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "AbortTester.h"
#include "GaussianBlur.h"
#include "MirrorBorder.h"
#include "RowBands.h"
#include "SampleTraits.h"
#include "SingleChannelImage.h"

namespace amplon {

// Marks fine texture in a grey plane, as opposed to flat areas, edges and
// strong corners: the structure-tensor response of the gradients over 3 x 3
// neighbourhoods (k = 0.25 - 0.24 x textureFraction), banded so that small
// positive responses give 1 and flat areas, edges (negative) and corners (at
// half the largest response or more) 0, blurred with sigma 2. The mask is
// written over its own area, which equals the grey plane's. A plane under
// 3 x 3 has no inner pixels and gives an all-zero mask. Abort is tested
// before every row of every pass (a block's input is large). The per-pixel
// passes run on up to threads threads, with the same result for any count.
template <typename T>
void TextureMask(SingleChannelImage<T> const& grey, SingleChannelImage<T>& mask, AbortTester& abort,
                 float textureFraction, int threads = 1)
{
    constexpr int kBandRows = 64;
    IntRect const& G = grey.area;
    IntRect const I = G.Expanded(-1);
    if (I.IsEmpty())
    {
        for (int y = mask.area.top; y < mask.area.bottom; ++y)
            for (int x = mask.area.left; x < mask.area.right; ++x)
                *mask.SampleAt(x, y) = T(0);
        return;
    }
    float const s = std::is_same_v<T, unsigned char> ? 1.0f / 255.0f : 1.0f / 32768.0f;
    SingleChannelImage<float> X(G), Y(G), R(G);
    auto g = [&grey](int x, int y) { return float(*grey.SampleAt(x, y)); };
    RowBands(I.top, I.bottom, threads, kBandRows, [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
        {
            abort.ThrowIfAbortRequested();
            float* px = X.SampleAt(I.left, y);
            float* py = Y.SampleAt(I.left, y);
            for (int x = I.left; x < I.right; ++x)
            {
                *px++ = (g(x + 1, y) - g(x - 1, y)) * s;
                *py++ = (g(x, y + 1) - g(x, y - 1)) * s;
            }
        }
    });
    MirrorBorder(X, I);
    MirrorBorder(Y, I);

    float const k = 0.25f - 0.24f * textureFraction;
    float const ninth = 0.11111111f;
    // The largest response of each row, folded afterwards: a maximum is the
    // same in any order.
    std::vector<float> rowLargest(size_t(I.Height()), 0.05f);
    RowBands(I.top, I.bottom, threads, kBandRows, [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
        {
            abort.ThrowIfAbortRequested();
            float* out = R.SampleAt(I.left, y);
            float& largest = rowLargest[size_t(y - I.top)];
            for (int x = I.left; x < I.right; ++x)
            {
                float sx = 0.0f, sy = 0.0f, sxx = 0.0f, syy = 0.0f, sxy = 0.0f;
                for (int dy = -1; dy <= 1; ++dy)
                {
                    float const* rx = X.SampleAt(x - 1, y + dy);
                    float const* ry = Y.SampleAt(x - 1, y + dy);
                    for (int dx = 0; dx < 3; ++dx)
                    {
                        float const a = rx[dx], b = ry[dx];
                        sx += a;
                        sy += b;
                        sxx += a * a;
                        syy += b * b;
                        sxy += a * b;
                    }
                }
                float const mx = sx * ninth, my = sy * ninth;
                float const a = sxx * ninth - mx * mx;
                float const b = syy * ninth - my * my;
                float const c = sxy * ninth - mx * my;
                float const v = a * b - c * c - k * (a + b) * (a + b);
                *out++ = v;
                largest = std::max(largest, v);
            }
        }
    });
    float largest = 0.05f;
    for (float v : rowLargest)
        largest = std::max(largest, v);
    MirrorBorder(R, I);

    float const t0 = 0.001f * largest, t1 = 0.4f * largest, t2 = 0.5f * largest;
    RowBands(G.top, G.bottom, threads, kBandRows, [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
        {
            abort.ThrowIfAbortRequested();
            float* v = R.SampleAt(G.left, y);
            for (int x = G.left; x < G.right; ++x, ++v)
            {
                float const rise = *v < 0.0f ? 0.0f : (*v >= t0 ? 1.0f : *v / t0);
                float const fall = *v < t1 ? 0.0f : (*v >= t2 ? 1.0f : (*v - t1) / (t2 - t1));
                *v = rise - fall;
            }
        }
    });
    GaussianBlur(R, abort, true, nullptr, 2.0, 0.0, 1.0, threads);

    float const full = float(SampleTraits<T>::kFullScale);
    IntRect const out = mask.area.Intersection(G);
    RowBands(out.top, out.bottom, threads, kBandRows, [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
        {
            float const* v = R.SampleAt(out.left, y);
            T* m = mask.SampleAt(out.left, y);
            for (int x = out.left; x < out.right; ++x, ++v, m += mask.pixelStep)
                *m = static_cast<T>(std::trunc(std::clamp(*v, 0.0f, 1.0f) * full));
        }
    });
}

} // namespace amplon
