#include "GradPyrRows.h"

#include <cmath>
#include <immintrin.h>

void GradPyrRows::linkCoefficients(float* out, EdgePair const* field, bool useY, size_t count, float coefficient)
{
    if (__builtin_cpu_supports("avx2"))
        linkCoefficientsWide(out, field, useY, count, coefficient);
    else
        linkCoefficientsPlain(out, field, useY, 0, count, coefficient);
}

void GradPyrRows::linkCoefficientsPlain(float* out, EdgePair const* field, bool useY, size_t begin, size_t count,
                                        float coefficient)
{
    for (size_t i = begin; i < count; ++i)
        out[i] = std::exp(-coefficient * (useY ? field[i].y : field[i].x));
}

// exp(x) = 2^n exp(r) with n = round(x / ln 2) and |r| <= ln 2 / 2; ln 2 in
// two parts keeps r exact, and a degree-6 polynomial (Cephes' expf) gives
// exp(r).
__attribute__((target("avx2"))) void GradPyrRows::linkCoefficientsWide(float* out, EdgePair const* field,
                                                                       bool useY, size_t count,
                                                                       float coefficient)
{
    __m256 const factor = _mm256_set1_ps(-coefficient);
    __m256 const highest = _mm256_set1_ps(88.0f);
    __m256 const lowest = _mm256_set1_ps(-87.3365478515625f);
    __m256 const log2e = _mm256_set1_ps(1.44269504088896341f);
    __m256 const ln2High = _mm256_set1_ps(0.693359375f);
    __m256 const ln2Low = _mm256_set1_ps(-2.12194440e-4f);
    __m256 const one = _mm256_set1_ps(1.0f);
    __m256 const half = _mm256_set1_ps(0.5f);
    __m256 const p0 = _mm256_set1_ps(1.9875691500e-4f);
    __m256 const p1 = _mm256_set1_ps(1.3981999507e-3f);
    __m256 const p2 = _mm256_set1_ps(8.3334519073e-3f);
    __m256 const p3 = _mm256_set1_ps(4.1665795894e-2f);
    __m256 const p4 = _mm256_set1_ps(1.6666665459e-1f);
    __m256 const p5 = _mm256_set1_ps(5.0000001201e-1f);
    size_t const whole = count - count % 8;
    float const* pairs = reinterpret_cast<float const*>(field);
    for (size_t i = 0; i < whole; i += 8)
    {
        __m256 const first = _mm256_loadu_ps(pairs + 2 * i);
        __m256 const second = _mm256_loadu_ps(pairs + 2 * i + 8);
        // The x (0, 2) or the y (1, 3) of the four pairs in each lane, then
        // the lanes' halves in order.
        __m256 const mixed = useY ? _mm256_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1))
                                  : _mm256_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0));
        __m256 const g = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(mixed), _MM_SHUFFLE(3, 1, 2, 0)));
        __m256 const x = _mm256_mul_ps(factor, g);
        __m256 const held = _mm256_min_ps(_mm256_max_ps(x, lowest), highest);
        __m256 const n = _mm256_floor_ps(_mm256_add_ps(_mm256_mul_ps(held, log2e), half));
        __m256 r = _mm256_sub_ps(held, _mm256_mul_ps(n, ln2High));
        r = _mm256_sub_ps(r, _mm256_mul_ps(n, ln2Low));
        __m256 p = p0;
        p = _mm256_add_ps(_mm256_mul_ps(p, r), p1);
        p = _mm256_add_ps(_mm256_mul_ps(p, r), p2);
        p = _mm256_add_ps(_mm256_mul_ps(p, r), p3);
        p = _mm256_add_ps(_mm256_mul_ps(p, r), p4);
        p = _mm256_add_ps(_mm256_mul_ps(p, r), p5);
        p = _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(p, r), r), r), one);
        __m256i const exponent = _mm256_slli_epi32(_mm256_add_epi32(_mm256_cvtps_epi32(n), _mm256_set1_epi32(127)), 23);
        __m256 e = _mm256_mul_ps(p, _mm256_castsi256_ps(exponent));
        // Below the clamp the true value is at most a denormal: 0. NaN
        // fails every comparison and is passed on.
        e = _mm256_andnot_ps(_mm256_cmp_ps(x, lowest, _CMP_LT_OQ), e);
        e = _mm256_blendv_ps(e, x, _mm256_cmp_ps(x, x, _CMP_UNORD_Q));
        _mm256_storeu_ps(out + i, e);
    }
    linkCoefficientsPlain(out, field, useY, whole, count, coefficient);
}

void GradPyrRows::blend(float* target, float const* neighbour, float const* a, int count)
{
    if (__builtin_cpu_supports("avx2"))
        blendWide(target, neighbour, a, count);
    else
        blendPlain(target, neighbour, a, 0, count);
}

void GradPyrRows::blendPlain(float* target, float const* neighbour, float const* a, int begin, int count)
{
    for (int i = begin; i < count; ++i)
        target[i] = (neighbour[i] * a[i] + target[i]) / (a[i] + 1.0f);
}

// Multiply, add and divide one by one as the plain form does (no fused
// multiply-add), so both give the same floats.
__attribute__((target("avx2"))) void GradPyrRows::blendWide(float* target, float const* neighbour, float const* a,
                                                            int count)
{
    __m256 const one = _mm256_set1_ps(1.0f);
    int const whole = count > 0 ? count - count % 8 : 0;
    for (int i = 0; i < whole; i += 8)
    {
        __m256 const k = _mm256_loadu_ps(a + i);
        __m256 const sum = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(neighbour + i), k), _mm256_loadu_ps(target + i));
        _mm256_storeu_ps(target + i, _mm256_div_ps(sum, _mm256_add_ps(k, one)));
    }
    blendPlain(target, neighbour, a, whole, count);
}
