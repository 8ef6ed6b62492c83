#include "FilterSamples.h"

// The row loops of the float filters, compiled for AVX2 as well where the
// processor has it. Products are rounded before they are added (no fused
// multiply-add), so both forms give the same sums.

namespace
{

// Columns summed together in registers before they are stored.
constexpr int64_t kBlock = 32;

}  // namespace

__attribute__((target_clones("avx2", "default"))) void FilterSamples::correlateFloatRow(
    float const* src, int64_t n, int64_t const* offsets, float const* weights, int taps, float* sums)
{
    int64_t j = 0;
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
    std::fill(sums + j, sums + n, 0.0f);
    for (int t = 0; t < taps; ++t)
        for (int64_t k = j; k < n; ++k)
            sums[k] += src[offsets[t] + k] * weights[t];
}

__attribute__((target_clones("avx2", "default"))) void FilterSamples::correlateRows(
    float const* const* rows, float const* weights, int taps, int64_t n, float* sums)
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

__attribute__((target_clones("avx2", "default"))) void FilterSamples::maximumRow(float const* src, int64_t n, float w,
                                                                                  float* acc)
{
    float const* __restrict s = src;
    float* __restrict a = acc;
#pragma omp simd
    for (int64_t j = 0; j < n; ++j)
    {
        float const v = s[j] * w;
        a[j] = a[j] < v ? v : a[j];
    }
}

__attribute__((target_clones("avx2", "default"))) void FilterSamples::minimumRow(float const* src, int64_t n, float w,
                                                                                  float lift, float* acc)
{
    float const* __restrict s = src;
    float* __restrict a = acc;
#pragma omp simd
    for (int64_t j = 0; j < n; ++j)
    {
        float const v = s[j] * w + lift;
        a[j] = v < a[j] ? v : a[j];
    }
}
