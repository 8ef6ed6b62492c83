/*
 * Holds the inner loops of row filters: weighted sums over taps, sums over a symmetric kernel,
 * weighted maxima and minima, and the larger or smaller of two rows. The filters with taps work
 * through a row in blocks, gather all taps of a block in local storage, store it once, and finish
 * the remaining columns one by one. They keep no state and check no bounds, so the caller must
 * provide readable samples for each tap at all n columns. An output row must not overlap input
 * that later columns still read.
 */
#include "FilterSamples.h"

#include "RowClones.h"

namespace
{

// Columns summed together in registers before they are stored.
constexpr int64_t kBlock = 32;

// Eight floats, one AVX register (two SSE registers without AVX).
typedef float Lanes __attribute__((vector_size(32)));
// Must stay equal to the vector size divided by the size of a float, 32 / 4.
constexpr int64_t kLanes = 8;

// sums[j .. j + 8 B) over the taps in order, tap t reading from tapRow(t):
// B registers of running sums, so each tap costs B loads, products and
// additions and the additions of one register do not wait on each other.
template <int B, typename TapRow>
__attribute__((always_inline)) inline void sumLanes(TapRow const& tapRow, float const* weights, int taps, int64_t j,
                                                    float* sums)
{
    Lanes acc[B] = {};
    for (int t = 0; t < taps; ++t)
    {
        float const* s = tapRow(t) + j;
        float const k = weights[t];
        // The weight is repeated in all eight lanes, so one product covers eight columns.
        Lanes const w = {k, k, k, k, k, k, k, k};
#pragma GCC unroll 8
        for (int b = 0; b < B; ++b)
        {
            Lanes x;
            // Copying bytes allows any address; reading through a Lanes pointer would require
            // 32-byte alignment.
            __builtin_memcpy(&x, s + kLanes * b, sizeof x);
            acc[b] += x * w;
        }
    }
    __builtin_memcpy(sums + j, acc, sizeof acc);
}

// Takes 64 columns at a time, then 8, then single ones: n = 77 is done as 64 + 8 + 5. No vector
// load goes past column n of a tap. With no taps the sums are 0.
template <typename TapRow>
__attribute__((always_inline)) inline void sumRow(TapRow const& tapRow, float const* weights, int taps, int64_t n,
                                                  float* sums)
{
    int64_t j = 0;
    for (; j + 8 * kLanes <= n; j += 8 * kLanes)
        sumLanes<8>(tapRow, weights, taps, j, sums);
    for (; j + kLanes <= n; j += kLanes)
        sumLanes<1>(tapRow, weights, taps, j, sums);
    for (; j < n; ++j)
    {
        float s = 0.0f;
        for (int t = 0; t < taps; ++t)
            s += tapRow(t)[j] * weights[t];
        sums[j] = s;
    }
}

}  // namespace

// The taps all lie in one buffer, tap t at a fixed distance from the column. An offset may be
// negative, provided src[j + offsets[t]] is valid for j from 0 to n - 1.
LV_ROW_CLONES void FilterSamples::correlateFloatRow(float const* src, int64_t n,
                                                                                        int64_t const* offsets,
                                                                                        float const* weights, int taps,
                                                                                        float* sums)
{
    sumRow([src, offsets](int t) { return src + offsets[t]; }, weights, taps, n, sums);
}

// Here each tap has its own row pointer, so the rows need not be evenly spaced in memory.
LV_ROW_CLONES void FilterSamples::correlateRows(float const* const* rows,
                                                                                    float const* weights, int taps,
                                                                                    int64_t n, float* sums)
{
    sumRow([rows](int t) { return rows[t]; }, weights, taps, n, sums);
}

// Applies a symmetric kernel of 2r + 1 taps with r + 1 weights, adding the two rows at equal
// distance before multiplying. half[0] weights the centre and half[k] the pair before[k - 1],
// after[k - 1]. With half 0.5, 0.25, centre 4 and neighbours 2 and 6, the sum is 2 + 0.25 * 8 = 4.
LV_ROW_CLONES void FilterSamples::pairedSums(float const* centre, float const* const* before,
                                             float const* const* after, float const* half, int r, int64_t n,
                                             float* sums)
{
    int64_t j = 0;
    for (; j + kBlock <= n; j += kBlock)
    {
        // A local block can't alias the input rows, which lets the loops over it be vectorised.
        float block[kBlock];
        float const w0 = half[0];
#pragma omp simd
        for (int64_t i = 0; i < kBlock; ++i)
            block[i] = w0 * centre[j + i];
        for (int k = 1; k <= r; ++k)
        {
            float const* __restrict a = before[k - 1] + j;
            float const* __restrict b = after[k - 1] + j;
            float const w = half[k];
#pragma omp simd
            for (int64_t i = 0; i < kBlock; ++i)
                block[i] += w * (a[i] + b[i]);
        }
        std::copy(block, block + kBlock, sums + j);
    }
    for (; j < n; ++j)
    {
        float s = half[0] * centre[j];
        for (int k = 1; k <= r; ++k)
            s += half[k] * (before[k - 1][j] + after[k - 1][j]);
        sums[j] = s;
    }
}

LV_ROW_CLONES void FilterSamples::maximumRow(float const* src, int64_t n,
                                                                                 int64_t const* offsets,
                                                                                 float const* weights, int taps,
                                                                                 float* acc)
{
    int64_t j = 0;
    for (; j + kBlock <= n; j += kBlock)
    {
        float block[kBlock];
        // The running maximum starts from the unweighted centre sample, so the result is never
        // below src[j] even if no tap has offset 0. A sample of 3 with weighted taps 2 and 2.5
        // stays 3.
        std::copy(src + j, src + j + kBlock, block);
        for (int t = 0; t < taps; ++t)
        {
            float const* __restrict s = src + offsets[t] + j;
            float const w = weights[t];
#pragma omp simd
            for (int64_t k = 0; k < kBlock; ++k)
            {
                float const v = s[k] * w;
                // A NaN product fails the comparison and leaves the running value as it was.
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

// Mirrors maximumRow, with a lift added to each product. A tap of weight 0 yields just its lift
// for finite samples, so a large lift keeps it from pulling the minimum down to 0.
LV_ROW_CLONES void FilterSamples::minimumRow(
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
                float const v = s[k] * w + l;
                block[k] = v < block[k] ? v : block[k];
            }
        }
        std::copy(block, block + kBlock, acc + j);
    }
    // The leftover columns, fewer than kBlock, follow the same rule one at a time.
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

LV_ROW_CLONES void FilterSamples::largerOfRows(float const* a, float const* b,
                                                                                   int64_t n, float* out)
{
#pragma omp simd
    for (int64_t j = 0; j < n; ++j)
        out[j] = a[j] < b[j] ? b[j] : a[j];
}

// Ties and NaN again give a[j], and the same limit on overlap holds.
LV_ROW_CLONES void FilterSamples::smallerOfRows(float const* a, float const* b,
                                                                                    int64_t n, float* out)
{
#pragma omp simd
    for (int64_t j = 0; j < n; ++j)
        out[j] = b[j] < a[j] ? b[j] : a[j];
}
