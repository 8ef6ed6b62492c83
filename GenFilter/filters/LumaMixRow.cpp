/*
 * Mixes one row of pixels in two steps. rowExtremes reduces a row to the largest and smallest
 * values of five neighbouring columns, for the entry and the smooth values; mix then joins several
 * such rows into a window, and the difference in contrast between entry and smooth sets the blend
 * weight. Both steps choose an AVX2 or a plain form at run time. The two forms are written to give
 * the same results, so a change to one formula belongs in the other too.
 */
#include "LumaMixRow.h"

#include <algorithm>
#include <cmath>
#include <immintrin.h>

namespace
{

// A maximum of 0.8 and a minimum of 0.2 give about 0.6. The small constant makes an all-zero
// window give 0 instead of 0 / 0.
float localContrast(float maximum, float minimum)
{
    return (maximum - minimum) / (std::fabs(maximum) + std::fabs(minimum) + 0.0001f);
}

// 0 for d <= 0, 2 for d >= 1, a smooth step through 1 at d = 0.5 between.
float contrastGain(float d)
{
    if (d <= 0.0f)
        return 0.0f;
    if (d >= 1.0f)
        return 2.0f;
    // The denominator equals (2d - 1)^2 + 1, so it is never below 1. d = 0.25 gives -1 / 1.25 + 1
    // = 0.2, and d = 0.75 gives 1.8.
    return (4.0f * d - 2.0f) / (4.0f * d * d - 4.0f * d + 2.0f) + 1.0f;
}

}  // namespace

// Every column looks two to each side, so entry and smooth must be readable from begin - 2 to end
// + 1.
void LumaMixRow::rowExtremes(float const* entry, float const* smooth, Extremes const& out, int begin, int end)
{
    // The wide forms are compiled for AVX2 whatever the build targets, so a processor without it
    // must not reach them.
    if (__builtin_cpu_supports("avx2"))
        rowExtremesWide(entry, smooth, out, begin, end);
    else
        rowExtremesPlain(entry, smooth, out, begin, end);
}

void LumaMixRow::rowExtremesPlain(float const* entry, float const* smooth, Extremes const& out, int begin, int end)
{
    for (int c = begin; c < end; ++c)
    {
        float const* e = entry + c;
        float const* s = smooth + c;
        out.maxEntry[c] = std::max(std::max(std::max(std::max(e[-2], e[-1]), e[0]), e[1]), e[2]);
        out.minEntry[c] = std::min(std::min(std::min(std::min(e[-2], e[-1]), e[0]), e[1]), e[2]);
        out.maxSmooth[c] = std::max(std::max(std::max(std::max(s[-2], s[-1]), s[0]), s[1]), s[2]);
        out.minSmooth[c] = std::min(std::min(std::min(std::min(s[-2], s[-1]), s[0]), s[1]), s[2]);
    }
}

void LumaMixRow::mix(Row const& row, Constants const& k)
{
    if (__builtin_cpu_supports("avx2"))
        mixWide(row, k);
    else
        mixPlain(row, k, 0);
}

// Starts at begin so that the wide form can pass on the columns left after its last full block of
// eight.
void LumaMixRow::mixPlain(Row const& row, Constants const& k, int begin)
{
    float const e = k.e;
    for (int c = begin; c < row.count; ++c)
    {
        // Row 0 provides the starting values, so windowRows must be at least 1. Each stored
        // extreme already spans five columns, so the loop gives the extremes of a window five
        // columns wide and windowRows high.
        float maxEntry = row.maxEntry[0][c], minEntry = row.minEntry[0][c];
        float maxSmooth = row.maxSmooth[0][c], minSmooth = row.minSmooth[0][c];
        for (int y = 1; y < row.windowRows; ++y)
        {
            maxEntry = std::max(maxEntry, row.maxEntry[y][c]);
            minEntry = std::min(minEntry, row.minEntry[y][c]);
            maxSmooth = std::max(maxSmooth, row.maxSmooth[y][c]);
            minSmooth = std::min(minSmooth, row.minSmooth[y][c]);
        }
        // Positive where the entry has more local contrast than the smooth values. Entry extremes
        // 0.8 and 0.2 against smooth extremes 0.55 and 0.45 give about 0.6 - 0.1 = 0.5, for which
        // the gain is 1.
        float const d = localContrast(maxEntry, minEntry) - localContrast(maxSmooth, minSmooth);
        float const u = std::clamp(row.powers[c] * contrastGain(d), 0.0f, 1.0f);
        float const half = row.half[c];
        float const smooth = row.smooth[c];
        // u leads from smooth (0) to first (1). With u = 0.5, first = 0.6, smooth = 0.4, half =
        // 0.5 and e = 10, the first bracket is 0.5, the second 0.505 + 0.01 = 0.515, and lifted is
        // about 0.505.
        float const lifted = 0.66f * (u * row.first[c] + (1.0f - u) * smooth) +
                             0.34f * (half * (1.0f + e / 1000.0f) + (e / 100.0f) * (half - smooth));
        // Reverses a scale by liftGain, a shift by liftOffset and a scale by mixGain, in that
        // order; neither gain may be 0.
        float const mixed = (lifted / k.mixGain - k.liftOffset) / k.liftGain;
        // lambda 0 leaves the entry value and 1 takes the mixed one. Only the output is spaced by
        // pixelStep; the inputs are packed one float per column.
        row.out[row.pixelStep * c] = k.lambda * mixed + (1.0f - k.lambda) * row.entry[c];
    }
}

namespace
{

// std::max(a, b) and std::min(a, b) as they choose, NaN and signed zeros
// included.
__attribute__((target("avx2"))) inline __m256 largerOf(__m256 a, __m256 b)
{
    // The instruction returns its second operand when either is NaN or both are zero, while
    // std::max then returns its first, hence the swapped operands.
    return _mm256_max_ps(b, a);
}

// Swapped for the same reason as in largerOf.
__attribute__((target("avx2"))) inline __m256 smallerOf(__m256 a, __m256 b)
{
    return _mm256_min_ps(b, a);
}

__attribute__((target("avx2"))) inline __m256 contrastOf(__m256 maximum, __m256 minimum)
{
    // Clearing the sign bit does the work of std::fabs.
    __m256 const magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7fffffff));
    __m256 const sum = _mm256_add_ps(_mm256_add_ps(_mm256_and_ps(maximum, magnitude), _mm256_and_ps(minimum, magnitude)),
                                     _mm256_set1_ps(0.0001f));
    return _mm256_div_ps(_mm256_sub_ps(maximum, minimum), sum);
}

__attribute__((target("avx2"))) inline __m256 gainOf(__m256 d)
{
    __m256 const four = _mm256_set1_ps(4.0f);
    __m256 const two = _mm256_set1_ps(2.0f);
    __m256 const fourD = _mm256_mul_ps(four, d);
    __m256 const numerator = _mm256_sub_ps(fourD, two);
    // Grouped as the plain expression evaluates from left to right, since another grouping could
    // round differently.
    __m256 const denominator = _mm256_add_ps(_mm256_sub_ps(_mm256_mul_ps(fourD, d), fourD), two);
    __m256 step = _mm256_add_ps(_mm256_div_ps(numerator, denominator), _mm256_set1_ps(1.0f));
    // The step is computed for all eight lanes and then replaced where d lies outside 0..1. A NaN
    // fails both ordered comparisons and stays NaN, as it does in contrastGain.
    step = _mm256_blendv_ps(step, two, _mm256_cmp_ps(d, _mm256_set1_ps(1.0f), _CMP_GE_OQ));
    return _mm256_blendv_ps(step, _mm256_setzero_ps(), _mm256_cmp_ps(d, _mm256_setzero_ps(), _CMP_LE_OQ));
}

}  // namespace

namespace
{

// The nested std::max and std::min of p[-2] .. p[2], eight columns.
__attribute__((target("avx2"))) inline __m256 largestOfFive(float const* p)
{
    __m256 m = largerOf(_mm256_loadu_ps(p - 2), _mm256_loadu_ps(p - 1));
    m = largerOf(m, _mm256_loadu_ps(p));
    m = largerOf(m, _mm256_loadu_ps(p + 1));
    return largerOf(m, _mm256_loadu_ps(p + 2));
}

__attribute__((target("avx2"))) inline __m256 smallestOfFive(float const* p)
{
    __m256 m = smallerOf(_mm256_loadu_ps(p - 2), _mm256_loadu_ps(p - 1));
    m = smallerOf(m, _mm256_loadu_ps(p));
    m = smallerOf(m, _mm256_loadu_ps(p + 1));
    return smallerOf(m, _mm256_loadu_ps(p + 2));
}

}  // namespace

__attribute__((target("avx2"))) void LumaMixRow::rowExtremesWide(float const* entry, float const* smooth,
                                                                  Extremes const& out, int begin, int end)
{
    int c = begin;
    // With begin 2 and end 21 the blocks start at 2 and 10, and the plain form finishes columns 18
    // to 20. The loads need no alignment and reach no further than the same two columns beyond the
    // range.
    for (; c + 8 <= end; c += 8)
    {
        _mm256_storeu_ps(out.maxEntry + c, largestOfFive(entry + c));
        _mm256_storeu_ps(out.minEntry + c, smallestOfFive(entry + c));
        _mm256_storeu_ps(out.maxSmooth + c, largestOfFive(smooth + c));
        _mm256_storeu_ps(out.minSmooth + c, smallestOfFive(smooth + c));
    }
    rowExtremesPlain(entry, smooth, out, c, end);
}

// Multiply, add and divide one by one as the plain form does (no fused
// multiply-add), so both give the same floats.
__attribute__((target("avx2"))) void LumaMixRow::mixWide(Row const& row, Constants const& k)
{
    // The columns that fill whole blocks: 16 of 21, and 0 for an empty or negative count.
    int const whole = row.count > 0 ? row.count - row.count % 8 : 0;
    __m256 const zero = _mm256_setzero_ps();
    __m256 const one = _mm256_set1_ps(1.0f);
    __m256 const halfGain = _mm256_set1_ps(1.0f + k.e / 1000.0f);
    __m256 const spread = _mm256_set1_ps(k.e / 100.0f);
    __m256 const mixGain = _mm256_set1_ps(k.mixGain);
    __m256 const liftOffset = _mm256_set1_ps(k.liftOffset);
    __m256 const liftGain = _mm256_set1_ps(k.liftGain);
    __m256 const lambda = _mm256_set1_ps(k.lambda);
    __m256 const rest = _mm256_set1_ps(1.0f - k.lambda);
    // _mm256_store_ps requires this 32-byte alignment.
    alignas(32) float values[8];
    for (int c = 0; c < whole; c += 8)
    {
        __m256 maxEntry = _mm256_loadu_ps(row.maxEntry[0] + c), minEntry = _mm256_loadu_ps(row.minEntry[0] + c);
        __m256 maxSmooth = _mm256_loadu_ps(row.maxSmooth[0] + c), minSmooth = _mm256_loadu_ps(row.minSmooth[0] + c);
        for (int y = 1; y < row.windowRows; ++y)
        {
            maxEntry = largerOf(maxEntry, _mm256_loadu_ps(row.maxEntry[y] + c));
            minEntry = smallerOf(minEntry, _mm256_loadu_ps(row.minEntry[y] + c));
            maxSmooth = largerOf(maxSmooth, _mm256_loadu_ps(row.maxSmooth[y] + c));
            minSmooth = smallerOf(minSmooth, _mm256_loadu_ps(row.minSmooth[y] + c));
        }
        __m256 const d = _mm256_sub_ps(contrastOf(maxEntry, minEntry), contrastOf(maxSmooth, minSmooth));
        __m256 u = _mm256_mul_ps(_mm256_loadu_ps(row.powers + c), gainOf(d));
        // std::clamp(u, 0, 1): below 0 gives 0, else above 1 gives 1.
        u = _mm256_blendv_ps(u, one, _mm256_cmp_ps(one, u, _CMP_LT_OQ));
        // A NaN weight fails both comparisons and passes through, as it does in std::clamp.
        u = _mm256_blendv_ps(u, zero, _mm256_cmp_ps(u, zero, _CMP_LT_OQ));
        __m256 const half = _mm256_loadu_ps(row.half + c);
        __m256 const smooth = _mm256_loadu_ps(row.smooth + c);
        __m256 const kept = _mm256_add_ps(_mm256_mul_ps(u, _mm256_loadu_ps(row.first + c)),
                                          _mm256_mul_ps(_mm256_sub_ps(one, u), smooth));
        __m256 const halfway = _mm256_add_ps(_mm256_mul_ps(half, halfGain),
                                             _mm256_mul_ps(spread, _mm256_sub_ps(half, smooth)));
        __m256 const lifted =
            _mm256_add_ps(_mm256_mul_ps(_mm256_set1_ps(0.66f), kept), _mm256_mul_ps(_mm256_set1_ps(0.34f), halfway));
        __m256 const mixed = _mm256_div_ps(_mm256_sub_ps(_mm256_div_ps(lifted, mixGain), liftOffset), liftGain);
        _mm256_store_ps(values, _mm256_add_ps(_mm256_mul_ps(lambda, mixed),
                                              _mm256_mul_ps(rest, _mm256_loadu_ps(row.entry + c))));
        // Output samples lie pixelStep apart, so the eight results are written one at a time.
        for (int j = 0; j < 8; ++j)
            row.out[row.pixelStep * (c + j)] = values[j];
    }
    // Finishes the last 0 to 7 columns, or the whole row when it has fewer than eight.
    mixPlain(row, k, whole);
}
