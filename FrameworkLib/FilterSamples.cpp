/*
 * Computes one row of a weighted sum, maximum or minimum over a set of taps. Each function takes
 * the row in blocks of 32 columns, running all taps over a local block before storing it, and then
 * finishes the columns left over with plain loops. Nothing is kept between calls, and the caller
 * provides every buffer.
 */
#include "FilterSamples.h"

// The row loops of the float filters, compiled for AVX2 as well where the
// processor has it. Products are rounded before they are added (no fused
// multiply-add), so both forms give the same sums.

namespace
{

// Columns summed together in registers before they are stored.
constexpr int64_t kBlock = 32;

}  // namespace

// Tap t reads src[offsets[t]] up to src[offsets[t] + n - 1], so the caller must keep that whole
// range readable for each offset, negative ones included.
__attribute__((target_clones("avx2", "default"))) void FilterSamples::correlateFloatRow(float const* src, int64_t n,
                                                                                        int64_t const* offsets,
                                                                                        float const* weights, int taps,
                                                                                        float* sums)
{
    int64_t j = 0;
    // With n = 70, two blocks cover columns 0 to 63 and j stops at 64, leaving 6 columns for the
    // loops below.
    for (; j + kBlock <= n; j += kBlock)
    {
        float block[kBlock] = {};
        for (int t = 0; t < taps; ++t)
        {
            float const* __restrict s = src + offsets[t] + j;
            float const w = weights[t];
#pragma omp simd
            for (int64_t k = 0; k < kBlock; ++k)
                block[k] += s[k] * w;
        }
        std::copy(block, block + kBlock, sums + j);
    }
    // The tail adds straight into sums, so it must be cleared first. This also means that sums
    // must not overlap the source, whose samples would be zeroed before they are read.
    std::fill(sums + j, sums + n, 0.0f);
    for (int t = 0; t < taps; ++t)
        for (int64_t k = j; k < n; ++k)
            sums[k] += src[offsets[t] + k] * weights[t];
}

// The same sum as correlateFloatRow, but with one row pointer per tap, so the rows need not lie at
// fixed distances in memory.
__attribute__((target_clones("avx2", "default"))) void FilterSamples::correlateRows(float const* const* rows,
                                                                                    float const* weights, int taps,
                                                                                    int64_t n, float* sums)
{
    int64_t j = 0;
    for (; j + kBlock <= n; j += kBlock)
    {
        float block[kBlock] = {};
        for (int t = 0; t < taps; ++t)
        {
            float const* __restrict s = rows[t] + j;
            float const w = weights[t];
#pragma omp simd
            for (int64_t k = 0; k < kBlock; ++k)
                block[k] += s[k] * w;
        }
        std::copy(block, block + kBlock, sums + j);
    }
    std::fill(sums + j, sums + n, 0.0f);
    for (int t = 0; t < taps; ++t)
        for (int64_t k = j; k < n; ++k)
            sums[k] += rows[t][k] * weights[t];
}

__attribute__((target_clones("avx2", "default"))) void FilterSamples::maximumRow(float const* src, int64_t n,
                                                                                 int64_t const* offsets,
                                                                                 float const* weights, int taps,
                                                                                 float* acc)
{
    int64_t j = 0;
    for (; j + kBlock <= n; j += kBlock)
    {
        float block[kBlock];
        // Starting from the pixel itself at weight 1 means the result is never below the source
        // sample; with no taps the row is simply copied.
        std::copy(src + j, src + j + kBlock, block);
        for (int t = 0; t < taps; ++t)
        {
            float const* __restrict s = src + offsets[t] + j;
            float const w = weights[t];
#pragma omp simd
            for (int64_t k = 0; k < kBlock; ++k)
            {
                float const v = s[k] * w;
                // A NaN candidate fails the comparison and is passed over, while a NaN already in
                // the block stays.
                block[k] = block[k] < v ? v : block[k];
            }
        }
        std::copy(block, block + kBlock, acc + j);
    }
    for (; j < n; ++j)
    {
        float a = src[j];
        for (int t = 0; t < taps; ++t)
        {
            float const v = src[j + offsets[t]] * weights[t];
            a = a < v ? v : a;
        }
        acc[j] = a;
    }
}

// The counterpart of maximumRow: each candidate is scaled and then raised by its tap's lift, and
// the smallest value wins, starting from the pixel itself.
__attribute__((target_clones("avx2", "default"))) void FilterSamples::minimumRow(
    float const* src, int64_t n, int64_t const* offsets, float const* weights, float const* lifts, int taps, float* acc)
{
    int64_t j = 0;
    for (; j + kBlock <= n; j += kBlock)
    {
        float block[kBlock];
        std::copy(src + j, src + j + kBlock, block);
        for (int t = 0; t < taps; ++t)
        {
            float const* __restrict s = src + offsets[t] + j;
            float const w = weights[t];
            float const l = lifts[t];
#pragma omp simd
            for (int64_t k = 0; k < kBlock; ++k)
            {
                // With weight 0.5 and lift 0.5, a neighbour of 0.2 gives 0.6, which replaces a
                // centre of 0.7 but not one of 0.4.
                float const v = s[k] * w + l;
                block[k] = v < block[k] ? v : block[k];
            }
        }
        std::copy(block, block + kBlock, acc + j);
    }
    for (; j < n; ++j)
    {
        float a = src[j];
        for (int t = 0; t < taps; ++t)
        {
            float const v = src[j + offsets[t]] * weights[t] + lifts[t];
            a = v < a ? v : a;
        }
        acc[j] = a;
    }
}
