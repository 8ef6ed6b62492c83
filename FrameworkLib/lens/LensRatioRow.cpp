/*
 * Turns a row of output pixels into source positions by looking up a radial ratio per pixel and
 * moving the pixel along its line from the centre. Callers enter through map, which picks the
 * eight-lane or the scalar loop once per row. The eight-lane loop hands what it cannot take in
 * full groups to the scalar one, so both write into the same out array by the same index. Their
 * arithmetic runs in the same order, and a change to one has to be mirrored in the other.
 */
#include "LensRatioRow.h"

#include <immintrin.h>

#include <cmath>

// The wide form reads the last table entry before its loop, so an empty table must go to the plain
// form, where each ratio becomes 1.
void LensRatioRow::map(const Table& table, int y, int x0, int count, std::pair<float, float>* out)
{
    if (__builtin_cpu_supports("avx2") && table.size >= 2)
        mapWide(table, y, x0, count, out);
    else
        mapPlain(table, y, x0, 0, count, out);
}

float LensRatioRow::ratioAt(const Table& table, float t)
{
    const float last = float(table.size - 1);
    // Written as a negation so that a NaN position also lands here; the 0 returned means "no
    // ratio", which mapPlain turns into 1.
    if (!(t > 0) || table.size <= 0)
        return 0;
    if (t > last)
        return table.ratios[table.size - 1];
    const int i0 = int(std::floor(t)), i1 = int(std::ceil(t));
    // On a whole t both weights below would be 0 and the blend would give 0 instead of the entry.
    if (i0 == i1)
        return table.ratios[i0];
    // For t = 2.25 this is 0.75 of entry 2 plus 0.25 of entry 3.
    return table.ratios[i0] * (float(i1) - t) + table.ratios[i1] * (t - float(i0));
}

// Fills out[begin] up to out[count - 1]; count is the end of the range, not its length, which lets
// mapWide pass its stopping point as begin.
void LensRatioRow::mapPlain(const Table& table, int y, int x0, int begin, int count, std::pair<float, float>* out)
{
    const float last = float(table.size - 1);
    const float dy = float(y) - table.centerY;
    for (int i = begin; i < count; ++i) {
        const float dx = float(int64_t(x0) + i) - table.centerX;
        // The distance in double, rounded once to float: the hypotenuse
        // without a library call, and the same in the wide form.
        const float r = float(std::sqrt(double(dx) * dx + double(dy) * dy));
        // With 5 entries, radiusX 100 and maxRadius 2, a distance of 50 gives 0.5 / 2 * 4 = 1,
        // exactly entry 1.
        float q = ratioAt(table, (r / table.radiusX) / table.maxRadius * last);
        if (!(q > 0))
            q = 1;
        float sx = table.centerX + q * dx;
        float sy = table.centerY + q * dy;
        if (table.scale != 1) {
            sx = table.centerX + table.scale * (sx - table.centerX);
            sy = table.centerY + table.scale * (sy - table.centerY);
        }
        out[i].first = sx;
        out[i].second = sy;
    }
}

__attribute__((target("avx2"))) void LensRatioRow::mapWide(const Table& table, int y, int x0, int count,
                                                            std::pair<float, float>* out)
{
    const float lastValue = float(table.size - 1);
    const __m256 last = _mm256_set1_ps(lastValue), zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 cx = _mm256_set1_ps(table.centerX), cy = _mm256_set1_ps(table.centerY);
    const __m256 radiusX = _mm256_set1_ps(table.radiusX), maxRadius = _mm256_set1_ps(table.maxRadius);
    const __m256 end = _mm256_set1_ps(table.ratios[table.size - 1]);
    const float dyValue = float(y) - table.centerY;
    const __m256 dy = _mm256_set1_ps(dyValue);
    const __m256d dy2 = _mm256_set1_pd(double(dyValue) * dyValue);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const bool scaled = table.scale != 1;
    const __m256 scale = _mm256_set1_ps(table.scale);
    int i = 0;
    // Pixel numbers are taken as int here; a row that reaches past that is
    // left to the plain form.
    const int wide = int64_t(x0) + count < INT32_MAX ? count : 0;
    // A count of 20 takes pixels 0 to 15 here and leaves 16 to 19 to mapPlain.
    for (; i + 8 <= wide; i += 8) {
        const __m256 dx = _mm256_sub_ps(_mm256_cvtepi32_ps(_mm256_add_epi32(_mm256_set1_epi32(x0 + i), lanes)), cx);
        const __m256d dxLow = _mm256_cvtps_pd(_mm256_castps256_ps128(dx));
        const __m256d dxHigh = _mm256_cvtps_pd(_mm256_extractf128_ps(dx, 1));
        const __m128 rLow = _mm256_cvtpd_ps(_mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dxLow, dxLow), dy2)));
        const __m128 rHigh = _mm256_cvtpd_ps(_mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(dxHigh, dxHigh), dy2)));
        const __m256 r = _mm256_insertf128_ps(_mm256_castps128_ps256(rLow), rHigh, 1);
        const __m256 t = _mm256_mul_ps(_mm256_div_ps(_mm256_div_ps(r, radiusX), maxRadius), last);
        // Indices from t held inside the table; the lanes outside it take
        // their own value below.
        const __m256 held = _mm256_min_ps(_mm256_max_ps(t, zero), last);
        const __m256 f0 = _mm256_floor_ps(held), f1 = _mm256_ceil_ps(held);
        const __m256 r0 = _mm256_i32gather_ps(table.ratios, _mm256_cvttps_epi32(f0), 4);
        const __m256 r1 = _mm256_i32gather_ps(table.ratios, _mm256_cvttps_epi32(f1), 4);
        const __m256 blended = _mm256_add_ps(_mm256_mul_ps(r0, _mm256_sub_ps(f1, t)), _mm256_mul_ps(r1, _mm256_sub_ps(t, f0)));
        // Lanes on a whole index have two zero weights, so they take the entry itself.
        __m256 q = _mm256_blendv_ps(blended, r0, _mm256_cmp_ps(f0, f1, _CMP_EQ_OQ));
        q = _mm256_blendv_ps(q, end, _mm256_cmp_ps(t, last, _CMP_GT_OQ));
        q = _mm256_blendv_ps(zero, q, _mm256_cmp_ps(t, zero, _CMP_GT_OQ));
        // Has to follow the other selections, since it turns the zeros they leave, and zero table
        // entries, into 1.
        q = _mm256_blendv_ps(one, q, _mm256_cmp_ps(q, zero, _CMP_GT_OQ));
        __m256 sx = _mm256_add_ps(cx, _mm256_mul_ps(q, dx));
        __m256 sy = _mm256_add_ps(cy, _mm256_mul_ps(q, dy));
        if (scaled) {
            sx = _mm256_add_ps(cx, _mm256_mul_ps(scale, _mm256_sub_ps(sx, cx)));
            sy = _mm256_add_ps(cy, _mm256_mul_ps(scale, _mm256_sub_ps(sy, cy)));
        }
        // Unpacking works within each 128-bit half: low holds pixels 0, 1, 4, 5 and high 2, 3, 6,
        // 7, so the permutes below restore the order 0 to 3, then 4 to 7.
        const __m256 low = _mm256_unpacklo_ps(sx, sy), high = _mm256_unpackhi_ps(sx, sy);
        float* p = &out[i].first;
        _mm256_storeu_ps(p, _mm256_permute2f128_ps(low, high, 0x20));
        _mm256_storeu_ps(p + 8, _mm256_permute2f128_ps(low, high, 0x31));
    }
    mapPlain(table, y, x0, i, count, out);
}
