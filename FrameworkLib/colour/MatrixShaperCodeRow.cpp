/*
 * Turns a row of integer codes into output samples in place: a code picks its channel's linear
 * value, the matrix and offset mix the three, and the output table is interpolated at the result.
 * Whole groups of eight pixels go through the AVX2 loop and the remainder through the scalar one.
 * Both must do the same arithmetic in the same order, or a pixel's value would depend on its place
 * in the row.
 */
#include "MatrixShaperCodeRow.h"

#include <immintrin.h>

#include <cstddef>

void MatrixShaperCodeRow::run(float* row, int width) const
{
    static const bool wide = __builtin_cpu_supports("avx2");
    const int done = wide ? runWide(row, width) : 0;
    // For a width of 21 the wide form does 16 pixels and this call the last 5; without AVX2 it
    // does them all.
    runPlain(row + size_t(done) * 3, width - done);
}

void MatrixShaperCodeRow::runPlain(float* row, int width) const
{
    const float* m = matrix;
    for (int k = 0; k < width; ++k) {
        float* v = row + size_t(k) * 3;
        // All three codes are read before v is overwritten. They index the table unchecked, so
        // each must lie in 0..codeCount - 1.
        const float r = decoded[size_t(v[0])];
        const float g = decoded[size_t(codeCount) + size_t(v[1])];
        const float b = decoded[2 * size_t(codeCount) + size_t(v[2])];
        v[0] = m[0] * r + m[1] * g + m[2] * b + offset[0];
        v[1] = m[3] * r + m[4] * g + m[5] * b + offset[1];
        v[2] = m[6] * r + m[7] * g + m[8] * b + offset[2];
        for (int c = 0; c < 3; ++c)
            v[c] = curveAt(output[c], outputEntries, v[c] / 65535.0f) * scale;
    }
}

__attribute__((target("avx2"))) int MatrixShaperCodeRow::runWide(float* row, int width) const
{
    const __m256i stride = _mm256_setr_epi32(0, 3, 6, 9, 12, 15, 18, 21);
    const __m256 zero = _mm256_setzero_ps();
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 codeTop = _mm256_set1_ps(65535.0f);
    const __m256 steps = _mm256_set1_ps(float(outputEntries - 1));
    const __m256i lastStart = _mm256_set1_epi32(outputEntries - 2);
    const __m256 factor = _mm256_set1_ps(scale);
    alignas(32) float lanes[3][8];
    int k = 0;
    for (; k + 8 <= width; k += 8) {
        float* v = row + size_t(k) * 3;
        __m256 linear[3];
        for (int c = 0; c < 3; ++c) {
            const __m256i code = _mm256_cvttps_epi32(_mm256_i32gather_ps(v + c, stride, 4));
            linear[c] = _mm256_i32gather_ps(decoded + size_t(c) * size_t(codeCount), code, 4);
        }
        for (int c = 0; c < 3; ++c) {
            const float* mr = matrix + 3 * c;
            // Multiplies and adds stay separate and in runPlain's order; a fused multiply-add
            // would round differently.
            __m256 sum = _mm256_mul_ps(_mm256_set1_ps(mr[0]), linear[0]);
            sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_set1_ps(mr[1]), linear[1]));
            sum = _mm256_add_ps(sum, _mm256_mul_ps(_mm256_set1_ps(mr[2]), linear[2]));
            sum = _mm256_add_ps(sum, _mm256_set1_ps(offset[c]));
            const __m256 x = _mm256_div_ps(sum, codeTop);
            const __m256 above = _mm256_cmp_ps(x, zero, _CMP_GT_OQ);
            const __m256 top = _mm256_cmp_ps(x, one, _CMP_GE_OQ);
            // Lanes at either end read entry 0 and are replaced below.
            const __m256 inside = _mm256_andnot_ps(top, above);
            const __m256 p = _mm256_mul_ps(_mm256_and_ps(x, inside), steps);
            // Held to the last segment so that the gather of entry i + 1 stays inside the table.
            const __m256i i = _mm256_min_epi32(_mm256_cvttps_epi32(p), lastStart);
            const __m256 t = _mm256_sub_ps(p, _mm256_cvtepi32_ps(i));
            const __m256 low = _mm256_i32gather_ps(output[c], i, 4);
            const __m256 high = _mm256_i32gather_ps(output[c] + 1, i, 4);
            __m256 e = _mm256_add_ps(low, _mm256_mul_ps(_mm256_sub_ps(high, low), t));
            e = _mm256_blendv_ps(e, _mm256_set1_ps(output[c][outputEntries - 1]), top);
            // NaN and values up to 0 fail the test for above and take the first entry, as in
            // curveAt.
            e = _mm256_blendv_ps(_mm256_set1_ps(output[c][0]), e, above);
            _mm256_store_ps(lanes[c], _mm256_mul_ps(e, factor));
        }
        for (int j = 0; j < 8; ++j) {
            v[j * 3] = lanes[0][j];
            v[j * 3 + 1] = lanes[1][j];
            v[j * 3 + 2] = lanes[2][j];
        }
    }
    return k;
}
