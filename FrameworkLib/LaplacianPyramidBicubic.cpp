// Bicubic expansion of a coarser level onto the next finer one, subtracted
// from it (a band) or added to it (a rebuilt level), in 2 x 2 blocks: the
// block origin takes the co-sited coarse sample, the others the four-tap
// interpolator across, down, or its outer product.
#include "LaplacianPyramid.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace
{
// The four coarse indices X - 1 .. X + 2 of every block, mirrored into [0, n - 1].
std::vector<int> tapTable(int blocks, int n)
{
    std::vector<int> taps(size_t(blocks) * 4);
    for (int b = 0; b < blocks; ++b)
        for (int k = 0; k < 4; ++k)
            taps[size_t(b) * 4 + size_t(k)] = LaplacianPyramid::mirroredCoordinate(b - 1 + k, 0, n - 1);
    return taps;
}
} // namespace

bool LaplacianPyramid::interpolate_and_subtract_bicubic(BFImageBufferPtr coarse, BFImageBufferPtr fine)
{
    return coarse && fine && expandBicubic(*coarse, *fine, Expand::Subtract);
}

bool LaplacianPyramid::interpolate_and_add_bicubic(BFImageBufferPtr coarse, BFImageBufferPtr fine)
{
    return coarse && fine && expandBicubic(*coarse, *fine, Expand::Add);
}

BFImageBufferPtr LaplacianPyramid::interpolate_bicubic_ref(BFImageBufferPtr coarse, BFImageBufferPtr& fine)
{
    if (!coarse || !fine)
        return nullptr;
    auto result = std::make_shared<BFImageBuffer>(fine->organization, fine->area, fine->bytesPerSample, false);
    if (result->data && result->bufferSize)
        std::memset(result->data, 0, size_t(result->bufferSize));
    fine = result;
    if (!expandBicubic(*coarse, *result, Expand::Add))
        return nullptr;
    return result;
}

// Blocks whose taps lie inside the coarse level read the same indices as the
// mirrored table gives, so one loop over the table serves interior and border
// alike; products are added in tap order, row by row for the 4 x 4 samples.
bool LaplacianPyramid::expandBicubic(BFImageBuffer const& coarse, BFImageBuffer& fine, Expand how)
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
    // The coarse level must cover every co-sited sample.
    if (coarse.area.left != 0 || coarse.area.top != 0 || coarse.Width() < blocksX || coarse.Height() < blocksY)
        return false;
    innerArea.Set(f.left + 2, f.top + 2, f.right - 4, f.bottom - 4);
    std::vector<int> const cols = tapTable(blocksX, coarse.Width());
    std::vector<int> const rows = tapTable(blocksY, coarse.Height());
    float const* w1 = bicubicInterpolator;
    float const(*m)[4] = bicubicMatrix;
    int64_t const cp = coarse.pixelStep;
    int const threads = std::max(1, threadsForArea(f, 0, 25000));

#pragma omp parallel for schedule(static) num_threads(threads)
    for (int by = 0; by < blocksY; ++by)
    {
        int const* ry = &rows[size_t(by) * 4];
        float const* crow[4];
        for (int r = 0; r < 4; ++r)
            crow[r] = TypedSample<float>(coarse, 0, ry[r], 0);
        float const* co = TypedSample<float>(coarse, 0, by, 0);
        bool const lowerRow = 2 * by + 1 < h;
        float* f0 = TypedSample<float>(fine, f.left, f.top + 2 * by, 0);
        float* f1 = lowerRow ? TypedSample<float>(fine, f.left, f.top + 2 * by + 1, 0) : nullptr;
        for (int bx = 0; bx < blocksX; ++bx)
        {
            int const* cx = &cols[size_t(bx) * 4];
            bool const rightColumn = 2 * bx + 1 < w;
            float* p00 = f0 + int64_t(2 * bx) * fine.pixelStep;
            for (int c = 0; c < channels; ++c)
            {
                // Upsample sample: the co-sited coarse value.
                float const v00 = co[int64_t(bx) * cp + c];
                p00[c] = how == Expand::Add ? p00[c] + v00 : p00[c] - v00;
                if (rightColumn)
                {
                    float sum = 0.0f;
                    for (int k = 0; k < 4; ++k)
                        sum += w1[k] * co[int64_t(cx[k]) * cp + c];
                    float* p = p00 + fine.pixelStep;
                    p[c] = how == Expand::Add ? p[c] + sum : p[c] - sum;
                }
                if (lowerRow)
                {
                    float sum = 0.0f;
                    for (int k = 0; k < 4; ++k)
                        sum += w1[k] * crow[k][int64_t(bx) * cp + c];
                    float* p = f1 + int64_t(2 * bx) * fine.pixelStep;
                    p[c] = how == Expand::Add ? p[c] + sum : p[c] - sum;
                    if (rightColumn)
                    {
                        float s4 = 0.0f;
                        for (int r = 0; r < 4; ++r)
                            for (int k = 0; k < 4; ++k)
                                s4 += m[r][k] * crow[r][int64_t(cx[k]) * cp + c];
                        float* q = p + fine.pixelStep;
                        q[c] = how == Expand::Add ? q[c] + s4 : q[c] - s4;
                    }
                }
            }
        }
    }
    return true;
}
