// Bilinear expansion of a coarser level onto the next finer one, subtracted
// or added in place: the block origin takes the co-sited coarse sample, the
// others the mean of two or four neighbours. A finer side of even length has
// no coarse neighbour beyond its last column or row: there the last coarse
// sample stands in, whatever the parity of the coarse side.
#include "LaplacianPyramid.h"

#include <algorithm>

namespace
{
// Add and Subtract update the finer level in place. Set overwrites, so the expansion alone lands
// in a separate buffer.
enum class Store
{
    Subtract,
    Add,
    Set
};

inline void apply(float& sample, float v, Store how)
{
    if (how == Store::Add)
        sample += v;
    else if (how == Store::Subtract)
        sample -= v;
    else
        sample = v;
}

// Walks the coarse samples and writes up to a 2x2 block of fine ones for each. Coarse row y
// touches only fine rows 2y and 2y + 1, so the parallel iterations never write the same row. The
// sizes must have passed fitsBilinear, because the writes to column 2x and row 2y are not checked
// here.
void expandBilinear(BFImageBuffer const& coarse, BFImageBuffer& fine, Store how, int threads)
{
    // The coarse channel count rules: further channels of the fine image keep their values.
    int const channels = coarse.organization.colorChannels;
    int const w = fine.Width();
    int const h = fine.Height();
    int const cw = coarse.Width();
    int const ch = coarse.Height();
    IntRect const f = fine.area;
    int64_t const cp = coarse.pixelStep;
    int64_t const fp = fine.pixelStep;
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = 0; y < ch; ++y)
    {
        // On the last coarse row s1 falls back to s0, so no row past the buffer is addressed.
        bool const below = y + 1 < ch; // a coarse row below this one
        float const* s0 = TypedSample<float>(coarse, 0, y, 0);
        float const* s1 = below ? TypedSample<float>(coarse, 0, y + 1, 0) : s0;
        float* f0 = TypedSample<float>(fine, f.left, f.top + 2 * y, 0);
        // Null when the fine height is odd and this is the last coarse row: with h = 5 and ch = 3,
        // y = 2 fills row 4 and there is no row 5.
        float* f1 = 2 * y + 1 < h ? TypedSample<float>(fine, f.left, f.top + 2 * y + 1, 0) : nullptr;
        for (int x = 0; x < cw; ++x)
        {
            bool const right = x + 1 < cw;
            bool const oddColumn = 2 * x + 1 < w;
            float const* a = s0 + int64_t(x) * cp;
            // At the last column b and d collapse onto a and c, which keeps the reads inside the
            // row.
            float const* b = right ? a + cp : a;
            float const* c = s1 + int64_t(x) * cp;
            float const* d = right ? c + cp : c;
            for (int k = 0; k < channels; ++k)
            {
                apply(f0[int64_t(2 * x) * fp + k], a[k], how);
                if (oddColumn)
                    apply(f0[int64_t(2 * x + 1) * fp + k], right ? (a[k] + b[k]) * 0.5f : a[k], how);
                if (!f1)
                    continue;
                // With a = 1, b = 3, c = 5 and d = 7 the block becomes 1 and 2 in the upper row, 3
                // and 4 in the lower one.
                float const vertical = below ? (a[k] + c[k]) * 0.5f : a[k];
                apply(f1[int64_t(2 * x) * fp + k], vertical, how);
                if (!oddColumn)
                    continue;
                float diagonal;
                if (right && below)
                    diagonal = (((a[k] + b[k]) + c[k]) + d[k]) * 0.25f;
                else if (below)
                    diagonal = vertical;
                else if (right)
                    diagonal = (a[k] + b[k]) * 0.5f;
                else
                    diagonal = a[k];
                apply(f1[int64_t(2 * x + 1) * fp + k], diagonal, how);
            }
        }
    }
}

// The halved size, rounded up, is what keeps expandBilinear in bounds: a fine width of 5 needs a
// coarse width of 3, whose last sample goes to column 4. The coarse area must start at (0, 0)
// because its rows are addressed from there, while the fine area may start anywhere.
bool fitsBilinear(BFImageBuffer const& coarse, BFImageBuffer const& fine)
{
    return coarse.bytesPerSample == 4 && fine.bytesPerSample == 4 && !coarse.IsPlanar() && !fine.IsPlanar() &&
           fine.organization.colorChannels >= coarse.organization.colorChannels && coarse.area.left == 0 &&
           coarse.area.top == 0 && coarse.Width() == (fine.Width() + 1) / 2 &&
           coarse.Height() == (fine.Height() + 1) / 2;
}
} // namespace

bool LaplacianPyramid::interpolate_and_subtract_bilinear(BFImageBufferPtr coarse, BFImageBufferPtr fine)
{
    if (!coarse || !fine || !fitsBilinear(*coarse, *fine))
        return false;
    int const threads = std::max(1, std::min(interpolationThreadLimit, threadsForArea(fine->area, 4, 25000)));
    expandBilinear(*coarse, *fine, Store::Subtract, threads);
    return true;
}

// Undoes interpolate_and_subtract_bilinear up to float rounding, provided the coarse level holds
// the same samples as it did then.
bool LaplacianPyramid::interpolate_and_add_bilinear(BFImageBufferPtr coarse, BFImageBufferPtr fine)
{
    if (!coarse || !fine || !fitsBilinear(*coarse, *fine))
        return false;
    int const threads = std::max(1, std::min(interpolationThreadLimit, threadsForArea(fine->area, 4, 25000)));
    expandBilinear(*coarse, *fine, Store::Add, threads);
    return true;
}

BFImageBufferPtr LaplacianPyramid::interpolate_bilinear_ref(BFImageBufferPtr coarse, BFImageBufferPtr& fine)
{
    // Checked before zeroedLevelLike repoints the caller's fine, so a refused pair leaves that
    // pointer as it was.
    if (!coarse || !fine || !fitsBilinear(*coarse, *fine))
        return nullptr;
    BFImageBufferPtr result = zeroedLevelLike(fine);
    int const threads = std::max(1, std::min(interpolationThreadLimit, threadsForArea(result->area, 4, 25000)));
    expandBilinear(*coarse, *result, Store::Set, threads);
    return result;
}
