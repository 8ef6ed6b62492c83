/*
 * Resizes interleaved float images between a full and a reduced size: one function halves with a
 * weighted 3 x 3 neighbourhood, the other enlarges by a whole factor with linear blending. Both
 * check areas and layouts first and return without touching the destination when these do not fit.
 * Positions are counted from each image's own area corner, so the two areas may start at different
 * coordinates. The functions share no state and each can be called alone.
 */
#include "HalfSizeResampling.h"

#include "BFImageBuffer.h"

#include <algorithm>
#include <cmath>

void DownsampleHalf(BFImageBuffer const& source, BFImageBuffer& destination)
{
    IntRect const s = source.area;
    IntRect const d = destination.area;
    // The right and lower neighbours are read without a border test, so the source must hold twice
    // the destination: column w - 1 reads source column 2w - 1.
    if (s.IsEmpty() || d.IsEmpty() || 2 * d.Width() > s.Width() || 2 * d.Height() > s.Height() ||
        source.pixelStep != destination.pixelStep || source.bytesPerSample != 4 || destination.bytesPerSample != 4 ||
        source.pixelStep < 3)
        return;
    int64_t const e = source.pixelStep;
    int64_t const row = source.rowStep;
    for (int i = d.top; i < d.bottom; ++i)
        for (int j = d.left; j < d.right; ++j)
        {
            float const* centre = TypedSample<float>(source, s.left + 2 * (j - d.left), s.top + 2 * (i - d.top), 0);
            bool const firstRow = i == d.top;
            bool const firstColumn = j == d.left;
            float* out = TypedSample<float>(destination, j, i, 0);
            for (int c = 0; c < 3; ++c)
            {
                // The steps are added to a float pointer, so pixelStep and rowStep count floats
                // here, not bytes.
                auto at = [&](int dy, int dx) { return centre[dy * row + dx * e + c]; };
                float const C = at(0, 0);
                float const right = at(0, 1);
                float const down = at(1, 0);
                float const downRight = at(1, 1);
                float left, downLeft, up, upLeft, upRight;
                if (firstColumn)
                {
                    left = C;
                    downLeft = down;
                    up = C;
                    upLeft = C;
                    upRight = right;
                }
                else
                {
                    left = at(0, -1);
                    downLeft = at(1, -1);
                    if (firstRow)
                    {
                        up = C;
                        upLeft = left;
                        upRight = right;
                    }
                    else
                    {
                        up = at(-1, 0);
                        upLeft = at(-1, -1);
                        upRight = at(-1, 1);
                    }
                }
                // The weights sum to 0.25 + 4 * 0.125 + 4 * 0.0625 = 1, so a flat area keeps its
                // value.
                out[c] = 0.25f * C + 0.125f * (up + down + left + right) +
                         0.0625f * (upLeft + upRight + downLeft + downRight);
            }
        }
}

void UpsampleBilinear(BFImageBuffer const& source, BFImageBuffer& destination, int factor)
{
    IntRect const s = source.area;
    IntRect const d = destination.area;
    if (s.IsEmpty() || d.IsEmpty() || factor < 1 || source.pixelStep != 3 || destination.pixelStep != 3 ||
        source.bytesPerSample != 4 || destination.bytesPerSample != 4)
        return;
    int const sw = s.Width();
    int const sh = s.Height();
    float const f = float(factor);
    auto sample = [&](int r, int c) { return TypedSample<float>(source, s.left + c, s.top + r, 0); };
    for (int i = 0; i < d.Height(); ++i)
    {
        int const i0 = std::min(i / factor, sh - 1);
        // Rounding up makes i1 equal i0 on source rows: with factor 2, i = 2 gives 1 and 1, while
        // i = 3 gives 1 and 2 with fy = 0.5.
        int const i1 = std::min((i + factor - 1) / factor, sh - 1);
        float const fy = float(i) / f - float(i0);
        for (int j = 0; j < d.Width(); ++j)
        {
            int const j0 = std::min(j / factor, sw - 1);
            int const j1 = std::min((j + factor - 1) / factor, sw - 1);
            float const fx = float(j) / f - float(j0);
            float* out = TypedSample<float>(destination, d.left + j, d.top + i, 0);
            float const* a = sample(i0, j0);
            float const* b = sample(i0, j1);
            float const* c = sample(i1, j0);
            float const* e = sample(i1, j1);
            for (int k = 0; k < 3; ++k)
            {
                // Past the last source row or column fx or fy can exceed 1; the two indices are
                // then equal and the fraction is left out of the blend.
                if (i0 == i1 && j0 == j1)
                    out[k] = a[k];
                else if (i0 == i1)
                    out[k] = (1.0f - fx) * a[k] + fx * b[k];
                else if (j0 == j1)
                    out[k] = (1.0f - fy) * a[k] + fy * c[k];
                else
                    out[k] = (1.0f - fx) * (1.0f - fy) * a[k] + fx * (1.0f - fy) * b[k] + (1.0f - fx) * fy * c[k] +
                             fx * fy * e[k];
            }
        }
    }
}
