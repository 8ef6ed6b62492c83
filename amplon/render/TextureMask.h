#pragma once

#include <algorithm>
#include <climits>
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
    SingleChannelImage<float> R(G);
    auto g = [&grey](int x, int y) { return float(*grey.SampleAt(x, y)); };

    float const k = 0.25f - 0.24f * textureFraction;
    // The largest response of each row, folded afterwards: a maximum is the
    // same in any order.
    std::vector<float> rowLargest(size_t(I.Height()), 0.05f);
    // The gradients are made a row at a time where the responses read
    // them, three rows held, not kept as planes: each row with its border
    // samples mirrored (the edge sample repeated), and the rows beyond I
    // the edge rows again.
    int const w = I.Width();
    RowBands(I.top, I.bottom, threads, kBandRows, [&](int top, int bottom) {
        std::vector<float> held(size_t(6) * size_t(w + 2));
        int heldRow[3] = {INT_MIN, INT_MIN, INT_MIN};
        auto rowOf = [&](int r, float const*& gx, float const*& gy) {
            r = std::clamp(r, I.top, I.bottom - 1);
            int const slot = ((r % 3) + 3) % 3;
            float* px = &held[size_t(2 * slot) * size_t(w + 2)];
            float* py = px + (w + 2);
            if (heldRow[slot] != r)
            {
                heldRow[slot] = r;
                for (int x = I.left; x < I.right; ++x)
                {
                    px[1 + x - I.left] = (g(x + 1, r) - g(x - 1, r)) * s;
                    py[1 + x - I.left] = (g(x, r + 1) - g(x, r - 1)) * s;
                }
                px[0] = px[1];
                py[0] = py[1];
                px[w + 1] = px[w];
                py[w + 1] = py[w];
            }
            gx = px;
            gy = py;
        };
        for (int y = top; y < bottom; ++y)
        {
            abort.ThrowIfAbortRequested();
            float const* gx[3];
            float const* gy[3];
            for (int r = 0; r < 3; ++r)
                rowOf(y - 1 + r, gx[r], gy[r]);
            float& largest = rowLargest[size_t(y - I.top)];
            largest = StructureTensorRow::Responses(gx, gy, w, k, R.SampleAt(I.left, y), largest);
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
