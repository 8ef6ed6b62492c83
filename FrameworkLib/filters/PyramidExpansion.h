#pragma once

#include "BFImageBuffer.h"
#include "LaplacianPyramid.h"

#include <algorithm>
#include <vector>

// The expand step of the bicubic (4 taps) and Lanczos (6 taps) pyramid
// interpolators, in 2 x 2 blocks of the finer level: the block origin takes
// the co-sited coarse sample (X, Y), the sample to its right the 1-d weights
// across row Y at columns X - before .. X - before + Taps - 1, the one below
// them down column X, the diagonal one the Taps x Taps matrix, products added
// in tap order (matrix row by row). Coarse indices are mirrored about the
// edges; inside the level mirroring leaves them as they are, so one loop over
// mirrored index tables serves interior and border blocks alike.
namespace PyramidExpansion
{
// add: fine + expansion, else fine - expansion. False for other sample
// types or a coarse level that does not cover every co-sited sample.
template <int Taps, int Before>
bool expand(BFImageBuffer const& coarse, BFImageBuffer& fine, bool add, float const* weights,
            float const (*matrix)[Taps], int threads)
{
    if (coarse.bytesPerSample != 4 || fine.bytesPerSample != 4 || coarse.IsPlanar() || fine.IsPlanar())
        return false;
    int const channels = coarse.organization.colorChannels;
    if (fine.organization.colorChannels < channels)
        return false;
    IntRect const f = fine.area;
    int const w = fine.Width();
    int const h = fine.Height();
    if (w == 0 || h == 0 || channels == 0)
        return true;
    int const blocksX = (w + 1) / 2;
    int const blocksY = (h + 1) / 2;
    if (coarse.area.left != 0 || coarse.area.top != 0 || coarse.Width() < blocksX || coarse.Height() < blocksY)
        return false;
    auto tapTable = [](int blocks, int n) {
        std::vector<int> taps(size_t(blocks) * Taps);
        for (int b = 0; b < blocks; ++b)
            for (int k = 0; k < Taps; ++k)
                taps[size_t(b) * Taps + size_t(k)] = LaplacianPyramid::mirroredCoordinate(b - Before + k, 0, n - 1);
        return taps;
    };
    std::vector<int> const cols = tapTable(blocksX, coarse.Width());
    std::vector<int> const rows = tapTable(blocksY, coarse.Height());
    int64_t const cp = coarse.pixelStep;
    auto change = [add](float& sample, float v) { sample = add ? sample + v : sample - v; };

#pragma omp parallel for schedule(static) num_threads(threads)
    for (int by = 0; by < blocksY; ++by)
    {
        int const* ry = &rows[size_t(by) * Taps];
        float const* crow[Taps];
        for (int r = 0; r < Taps; ++r)
            crow[r] = TypedSample<float>(coarse, 0, ry[r], 0);
        float const* co = TypedSample<float>(coarse, 0, by, 0);
        bool const lowerRow = 2 * by + 1 < h;
        float* f0 = TypedSample<float>(fine, f.left, f.top + 2 * by, 0);
        float* f1 = lowerRow ? TypedSample<float>(fine, f.left, f.top + 2 * by + 1, 0) : nullptr;
        for (int bx = 0; bx < blocksX; ++bx)
        {
            int const* cx = &cols[size_t(bx) * Taps];
            bool const rightColumn = 2 * bx + 1 < w;
            float* p00 = f0 + int64_t(2 * bx) * fine.pixelStep;
            for (int c = 0; c < channels; ++c)
            {
                change(p00[c], co[int64_t(bx) * cp + c]);
                if (rightColumn)
                {
                    float sum = 0.0f;
                    for (int k = 0; k < Taps; ++k)
                        sum += weights[k] * co[int64_t(cx[k]) * cp + c];
                    change(p00[fine.pixelStep + c], sum);
                }
                if (!lowerRow)
                    continue;
                float* p01 = f1 + int64_t(2 * bx) * fine.pixelStep;
                float sum = 0.0f;
                for (int k = 0; k < Taps; ++k)
                    sum += weights[k] * crow[k][int64_t(bx) * cp + c];
                change(p01[c], sum);
                if (rightColumn)
                {
                    float s2 = 0.0f;
                    for (int r = 0; r < Taps; ++r)
                        for (int k = 0; k < Taps; ++k)
                            s2 += matrix[r][k] * crow[r][int64_t(cx[k]) * cp + c];
                    change(p01[fine.pixelStep + c], s2);
                }
            }
        }
    }
    return true;
}
} // namespace PyramidExpansion
