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
#include "StructureTensorRow.h"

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
    // The largest response of each row, folded afterwards: a maximum is the
    // same in any order.
    std::vector<float> rowLargest(size_t(I.Height()), 0.05f);
    RowBands(I.top, I.bottom, threads, kBandRows, [&](int top, int bottom) {
        for (int y = top; y < bottom; ++y)
        {
            abort.ThrowIfAbortRequested();
            float const* const gx[3] = {X.SampleAt(I.left - 1, y - 1), X.SampleAt(I.left - 1, y), X.SampleAt(I.left - 1, y + 1)};
            float const* const gy[3] = {Y.SampleAt(I.left - 1, y - 1), Y.SampleAt(I.left - 1, y), Y.SampleAt(I.left - 1, y + 1)};
            float& largest = rowLargest[size_t(y - I.top)];
            largest = StructureTensorRow::Responses(gx, gy, I.Width(), k, R.SampleAt(I.left, y), largest);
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
