/*
 * Turns edge strengths into link weights and mixes samples with their neighbours by those weights.
 * Strengths pass through linkCoefficients or edgePowers, each an exponential or a power per pair;
 * the blend and along-row routines then apply a weight as (neighbour a + own) / (a + 1), in place.
 * Routines with a plain form ask the processor at run time and hand over; their wide forms do
 * whole groups and pass the index where they stopped to the plain form, which ends the row. The
 * along-row routines have no such fallback, so a caller has to ask supportsEightRows before using
 * them.
 */
#include "GradPyrRows.h"

#include "VectorExp.h"

#include <cmath>
#include <cstdlib>
#include <immintrin.h>

// Both features are needed together, because the functions chosen by this answer are compiled for
// AVX2 and fused multiply-add and would stop on an illegal instruction without either. The static
// keeps the first answer for later calls.
bool GradPyrRows::supportsWideExponential()
{
    static bool const supported = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return supported;
}

void GradPyrRows::linkCoefficients(float* out, EdgePair const* field, bool useY, size_t count, float coefficient)
{
    if (supportsWideExponential())
        linkCoefficientsWide(out, field, useY, count, coefficient);
    else
        linkCoefficientsPlain(out, field, useY, 0, count, coefficient);
}

// begin is an index into both arrays, not an offset to them, so a wide form can hand over its tail
// with unshifted pointers.
void GradPyrRows::linkCoefficientsPlain(float* out, EdgePair const* field, bool useY, size_t begin, size_t count,
                                        float coefficient)
{
    // With a coefficient of 2, a strength of 0.5 gives exp(-1) = 0.368, and a strength of 0 gives
    // 1, the link at which a blend is the plain mean of both samples.
    for (size_t i = begin; i < count; ++i)
        out[i] = std::exp(-coefficient * (useY ? field[i].y : field[i].x));
}

namespace
{

// log(x) for normal positive x: x = 2^e m with m in [sqrt(1/2), sqrt(2)), and
// a degree-8 polynomial in m - 1 (Cephes' logf).
__attribute__((target("avx2,fma"))) inline __m256 logarithm(__m256 x)
{
    // The float's bits are taken apart as integers. A negative x would carry its sign bit into the
    // exponent, and a subnormal has no implicit leading one, hence the demand for normal positive
    // input.
    __m256i const bits = _mm256_castps_si256(x);
    // The bias is 126 instead of 127 because the mantissa is set to [1/2, 1), half its usual
    // range. For x = 8 the exponent field is 130, so e = 4 and m = 0.5.
    __m256 e = _mm256_cvtepi32_ps(_mm256_sub_epi32(_mm256_srli_epi32(bits, 23), _mm256_set1_epi32(126)));
    // The mantissa in [1/2, 1).
    __m256 m = _mm256_castsi256_ps(_mm256_or_si256(_mm256_and_si256(bits, _mm256_set1_epi32(0x007fffff)),
                                                   _mm256_set1_epi32(0x3f000000)));
    // A lane of small is all ones or all zeros, so the ANDs below yield either the value or 0 and
    // no branch is needed.
    __m256 const small = _mm256_cmp_ps(m, _mm256_set1_ps(0.707106781186547524f), _CMP_LT_OQ);
    e = _mm256_sub_ps(e, _mm256_and_ps(small, _mm256_set1_ps(1.0f)));
    // Gives 2m - 1 where m was small and m - 1 elsewhere, which centres the polynomial's argument
    // on 0. For x = 8, e drops to 3 and m becomes 0.5 - 1 + 0.5 = 0, leaving 3 log 2 = 2.079.
    m = _mm256_add_ps(_mm256_sub_ps(m, _mm256_set1_ps(1.0f)), _mm256_and_ps(small, m));
    __m256 const z = _mm256_mul_ps(m, m);
    __m256 p = _mm256_set1_ps(7.0376836292e-2f);
    p = _mm256_fmadd_ps(p, m, _mm256_set1_ps(-1.1514610310e-1f));
    p = _mm256_fmadd_ps(p, m, _mm256_set1_ps(1.1676998740e-1f));
    p = _mm256_fmadd_ps(p, m, _mm256_set1_ps(-1.2420140846e-1f));
    p = _mm256_fmadd_ps(p, m, _mm256_set1_ps(1.4249322787e-1f));
    p = _mm256_fmadd_ps(p, m, _mm256_set1_ps(-1.6668057665e-1f));
    p = _mm256_fmadd_ps(p, m, _mm256_set1_ps(2.0000714765e-1f));
    p = _mm256_fmadd_ps(p, m, _mm256_set1_ps(-2.4999993993e-1f));
    p = _mm256_fmadd_ps(p, m, _mm256_set1_ps(3.3333331174e-1f));
    // The polynomial supplies the cubic and higher terms; m and -m^2/2 are added separately below.
    __m256 y = _mm256_mul_ps(_mm256_mul_ps(p, m), z);
    // log 2 is split into 0.693359375, short enough in bits that its product with e is exact, and
    // this small correction. Small terms are summed first and the large product last, so that
    // their digits survive the rounding.
    y = _mm256_fmadd_ps(e, _mm256_set1_ps(-2.12194440e-4f), y);
    y = _mm256_fnmadd_ps(z, _mm256_set1_ps(0.5f), y);
    return _mm256_fmadd_ps(e, _mm256_set1_ps(0.693359375f), _mm256_add_ps(m, y));
}

// The x (or y) strengths of eight pairs from p, in order.
__attribute__((target("avx2,fma"))) inline void strengths(float const* p, __m256& x, __m256& y)
{
    // Reads sixteen floats from p, which relies on an EdgePair being x and y side by side with
    // nothing between.
    __m256 const first = _mm256_loadu_ps(p);
    __m256 const second = _mm256_loadu_ps(p + 8);
    // The x (0, 2) and the y (1, 3) of the four pairs in each lane, then the
    // lanes' halves in order.
    __m256 const xs = _mm256_shuffle_ps(first, second, _MM_SHUFFLE(2, 0, 2, 0));
    __m256 const ys = _mm256_shuffle_ps(first, second, _MM_SHUFFLE(3, 1, 3, 1));
    // The shuffle works inside each 128-bit lane and leaves x0 x1 x4 x5 | x2 x3 x6 x7. Swapping
    // the two middle quarters restores the order; the casts to double only let two floats move as
    // one and convert nothing.
    x = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(xs), _MM_SHUFFLE(3, 1, 2, 0)));
    y = _mm256_castpd_ps(_mm256_permute4x64_pd(_mm256_castps_pd(ys), _MM_SHUFFLE(3, 1, 2, 0)));
}

}  // namespace

// GCC 12 takes the undefined pass-through operand of its own AVX-512
// intrinsics for an uninitialised variable.
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace
{

// vectorExp on sixteen floats: the same steps, so the same floats.
__attribute__((target("avx512f"))) inline __m512 exponential16(__m512 x)
{
    // The logarithm of the smallest normal float, 2^-126. Holding x between this and 88 keeps n in
    // -126 .. 127, so the exponent field built below stays in 1 .. 254, the range of normal
    // floats.
    __m512 const lowest = _mm512_set1_ps(-87.3365478515625f);
    // The maximum returns its second operand for a NaN, so such a lane runs through the steps as
    // lowest and gets its NaN back at the end.
    __m512 const held = _mm512_min_ps(_mm512_max_ps(x, lowest), _mm512_set1_ps(88.0f));
    // n is x / log 2 rounded to the nearest integer, which leaves a remainder r of at most about
    // 0.35 either way. For x = -1, n = -1 and r = -0.307; exp(r) = 0.736, halved, is 0.368.
    __m512 const n = _mm512_roundscale_ps(_mm512_fmadd_ps(held, _mm512_set1_ps(1.44269504088896341f),
                                                          _mm512_set1_ps(0.5f)),
                                          _MM_FROUND_TO_NEG_INF | _MM_FROUND_NO_EXC);
    // n log 2 is taken off in two parts, as in logarithm: the first product is exact, so the
    // cancellation loses nothing and the second part mends the remainder.
    __m512 r = _mm512_fnmadd_ps(n, _mm512_set1_ps(0.693359375f), held);
    r = _mm512_fnmadd_ps(n, _mm512_set1_ps(-2.12194440e-4f), r);
    __m512 p = _mm512_set1_ps(1.9875691500e-4f);
    p = _mm512_fmadd_ps(p, r, _mm512_set1_ps(1.3981999507e-3f));
    p = _mm512_fmadd_ps(p, r, _mm512_set1_ps(8.3334519073e-3f));
    p = _mm512_fmadd_ps(p, r, _mm512_set1_ps(4.1665795894e-2f));
    p = _mm512_fmadd_ps(p, r, _mm512_set1_ps(1.6666665459e-1f));
    p = _mm512_fmadd_ps(p, r, _mm512_set1_ps(5.0000001201e-1f));
    // Completes 1 + r + r^2 p, the constant last.
    p = _mm512_add_ps(_mm512_fmadd_ps(p, _mm512_mul_ps(r, r), r), _mm512_set1_ps(1.0f));
    // Builds 2^n directly as a float: n + 127 in the exponent bits over an empty mantissa. n is
    // already whole, so the conversion does not round.
    __m512i const exponent = _mm512_slli_epi32(_mm512_add_epi32(_mm512_cvtps_epi32(n), _mm512_set1_epi32(127)), 23);
    __m512 e = _mm512_mul_ps(p, _mm512_castsi512_ps(exponent));
    // The test is "not less than, or unordered", so lanes below lowest become 0 while NaN lanes
    // pass on to the next line. It must look at x, since held no longer shows which lanes were too
    // low.
    e = _mm512_maskz_mov_ps(_mm512_cmp_ps_mask(x, lowest, _CMP_NLT_UQ), e);
    return _mm512_mask_blend_ps(_mm512_cmp_ps_mask(x, x, _CMP_UNORD_Q), e, x);
}

}  // namespace

// Only the foundation subset is asked for, which is also the only one the sixteen-wide functions
// are compiled for.
bool GradPyrRows::supportsSixteenWide()
{
    static bool const supported = __builtin_cpu_supports("avx512f");
    return supported;
}

__attribute__((target("avx512f"))) size_t GradPyrRows::linkCoefficientsSixteen(float* out, EdgePair const* field,
                                                                                bool useY, size_t count,
                                                                                float coefficient)
{
    __m512 const factor = _mm512_set1_ps(-coefficient);
    // The x (even floats) or y (odd floats) of sixteen pairs.
    __m512i const pick = useY ? _mm512_setr_epi32(1, 3, 5, 7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29, 31)
                              : _mm512_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24, 26, 28, 30);
    // Samples past the last whole sixteen are left unwritten: a count of 40 writes 32 and returns
    // 32.
    size_t const whole = count - count % 16;
    float const* pairs = reinterpret_cast<float const*>(field);
    for (size_t i = 0; i < whole; i += 16)
    {
        // Indices 0 to 15 pick from the first load and 16 to 31 from the second, across lanes, so
        // no reordering step is needed as it is in strengths.
        __m512 const g = _mm512_permutex2var_ps(_mm512_loadu_ps(pairs + 2 * i), pick,
                                                _mm512_loadu_ps(pairs + 2 * i + 16));
        _mm512_storeu_ps(out + i, exponential16(_mm512_mul_ps(factor, g)));
    }
    return whole;
}

#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif

// Goes down three sizes of step. With count 45 and AVX-512, whole is 40: sixteens write 0 .. 31,
// one eight writes 32 .. 39 and the plain form writes 40 .. 44.
__attribute__((target("avx2,fma"))) void GradPyrRows::linkCoefficientsWide(float* out, EdgePair const* field,
                                                                       bool useY, size_t count,
                                                                       float coefficient)
{
    __m256 const factor = _mm256_set1_ps(-coefficient);
    size_t const whole = count - count % 8;
    float const* pairs = reinterpret_cast<float const*>(field);
    // Groups of sixteen first where the processor has them: the groups of
    // eight they cover get the same floats.
    size_t const first = supportsSixteenWide() ? linkCoefficientsSixteen(out, field, useY, whole, coefficient) : 0;
    // first is a multiple of sixteen, thus also of eight, so this loop resumes on a group boundary
    // and ends exactly at whole.
    for (size_t i = first; i < whole; i += 8)
    {
        __m256 x, y;
        strengths(pairs + 2 * i, x, y);
        _mm256_storeu_ps(out + i, vectorExp(_mm256_mul_ps(factor, useY ? y : x)));
    }
    // The tail goes through std::exp, so its last bits may differ from those a whole group gives
    // for the same strength.
    linkCoefficientsPlain(out, field, useY, whole, count, coefficient);
}

void GradPyrRows::edgePowers(float* out, EdgePair const* field, size_t count, float power)
{
    if (supportsWideExponential())
        edgePowersWide(out, field, count, power);
    else
        edgePowersPlain(out, field, 0, count, power);
}

void GradPyrRows::edgePowersPlain(float* out, EdgePair const* field, size_t begin, size_t count, float power)
{
    // The base is half the squared length of the pair: x = 0.6 and y = 0.8 give 0.5, and power 0.5
    // then gives 0.707. A base of 0 gives 0 for a positive power.
    for (size_t i = begin; i < count; ++i)
        out[i] = std::pow((field[i].x * field[i].x + field[i].y * field[i].y) * 0.5f, power);
}

__attribute__((target("avx2,fma"))) void GradPyrRows::edgePowersWide(float* out, EdgePair const* field, size_t count,
                                                                 float power)
{
    __m256 const exponent = _mm256_set1_ps(power);
    // The smallest normal float, the lower end of what logarithm can take.
    __m256 const smallest = _mm256_set1_ps(1.17549435e-38f);
    size_t const whole = count - count % 8;
    float const* pairs = reinterpret_cast<float const*>(field);
    for (size_t i = 0; i < whole; i += 8)
    {
        __m256 x, y;
        strengths(pairs + 2 * i, x, y);
        __m256 const squares = _mm256_add_ps(_mm256_mul_ps(x, x), _mm256_mul_ps(y, y));
        __m256 const base = _mm256_mul_ps(squares, _mm256_set1_ps(0.5f));
        // An ordered comparison, false for NaN, so NaN lanes are cleared together with those whose
        // base is too small.
        __m256 const normal = _mm256_cmp_ps(base, smallest, _CMP_GE_OQ);
        // Raising the base to smallest only keeps logarithm within its domain; the mask throws
        // away the value of every lane that was raised.
        __m256 const value = vectorExp(_mm256_mul_ps(exponent, logarithm(_mm256_max_ps(base, smallest))));
        _mm256_storeu_ps(out + i, _mm256_and_ps(normal, value));
    }
    edgePowersPlain(out, field, whole, count, power);
}

// Needs AVX2 alone, a weaker condition than supportsWideExponential, as these forms use no fused
// multiply-add.
void GradPyrRows::blend(float* target, float const* neighbour, float const* a, int count)
{
    if (__builtin_cpu_supports("avx2"))
        blendWide(target, neighbour, a, count);
    else
        blendPlain(target, neighbour, a, 0, count);
}

void GradPyrRows::blendPlain(float* target, float const* neighbour, float const* a, int begin, int count)
{
    // A weighted mean that a link of 0 leaves at the target's own value. Neighbour 10, link 0.25
    // and target 5 give (2.5 + 5) / 1.25 = 6. For a recursive pass the neighbour row must already
    // hold its final values.
    for (int i = begin; i < count; ++i)
        target[i] = (neighbour[i] * a[i] + target[i]) / (a[i] + 1.0f);
}

// Multiply, add and divide one by one as the plain form does (no fused
// multiply-add), so both give the same floats.
__attribute__((target("avx2"))) void GradPyrRows::blendWide(float* target, float const* neighbour, float const* a,
                                                            int count)
{
    __m256 const one = _mm256_set1_ps(1.0f);
    // A count of zero or less gives whole = 0, and neither loop then runs.
    int const whole = count > 0 ? count - count % 8 : 0;
    for (int i = 0; i < whole; i += 8)
    {
        __m256 const k = _mm256_loadu_ps(a + i);
        __m256 const sum = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(neighbour + i), k), _mm256_loadu_ps(target + i));
        _mm256_storeu_ps(target + i, _mm256_div_ps(sum, _mm256_add_ps(k, one)));
    }
    blendPlain(target, neighbour, a, whole, count);
}

void GradPyrRows::blendThree(float* target, float const* neighbour, float const* a, int count)
{
    if (__builtin_cpu_supports("avx2"))
        blendThreeWide(target, neighbour, a, count);
    else
        blendThreePlain(target, neighbour, a, 0, count);
}

// begin and count are pixels, not samples, so the tail's first sample is 3 begin.
void GradPyrRows::blendThreePlain(float* target, float const* neighbour, float const* a, int begin, int count)
{
    for (int i = begin; i < count; ++i)
    {
        float const k = a[i];
        for (int c = 3 * i; c < 3 * i + 3; ++c)
            target[c] = (neighbour[c] * k + target[c]) / (k + 1.0f);
    }
}

// Eight pixels a step: their 24 samples in three vectors, each with the
// links of its samples' pixels spread over it.
__attribute__((target("avx2"))) void GradPyrRows::blendThreeWide(float* target, float const* neighbour,
                                                                 float const* a, int count)
{
    __m256 const one = _mm256_set1_ps(1.0f);
    // Entry n of the 24 is n / 3, rounded down. Sample 8, the first of the second vector, is the
    // last of pixel 2, so pixels 2 and 5 have their links in two vectors.
    __m256i const spread[3] = {_mm256_setr_epi32(0, 0, 0, 1, 1, 1, 2, 2), _mm256_setr_epi32(2, 3, 3, 3, 4, 4, 4, 5),
                               _mm256_setr_epi32(5, 5, 6, 6, 6, 7, 7, 7)};
    int const whole = count > 0 ? count - count % 8 : 0;
    for (int i = 0; i < whole; i += 8)
    {
        __m256 const links = _mm256_loadu_ps(a + i);
        for (int part = 0; part < 3; ++part)
        {
            // For i = 8 and part = 1 this is sample 32, the third of pixel 10; lane 0 of spread[1]
            // picks link 2 of the group, which is pixel 10 too.
            size_t const at = size_t(3 * i + 8 * part);
            __m256 const k = _mm256_permutevar8x32_ps(links, spread[part]);
            __m256 const sum =
                _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(neighbour + at), k), _mm256_loadu_ps(target + at));
            _mm256_storeu_ps(target + at, _mm256_div_ps(sum, _mm256_add_ps(k, one)));
        }
    }
    blendThreePlain(target, neighbour, a, whole, count);
}

// The gate for the along-row routines, including the three-channel one; calling them where this is
// false would execute unsupported instructions.
bool GradPyrRows::supportsEightRows()
{
    return __builtin_cpu_supports("avx2");
}

namespace
{

// Rows become columns: r[i] lane j takes r[j] lane i.
__attribute__((target("avx2"))) inline void transposeEight(__m256 r[8])
{
    // Three rounds: unpacking interleaves two rows, the shuffles collect four rows, and the
    // permutes join lane halves. s0 holds element 0 of rows 0 .. 3 low and their element 4 high,
    // so it feeds both r[0] and r[4]. Applied twice, it restores the input.
    __m256 const t0 = _mm256_unpacklo_ps(r[0], r[1]);
    __m256 const t1 = _mm256_unpackhi_ps(r[0], r[1]);
    __m256 const t2 = _mm256_unpacklo_ps(r[2], r[3]);
    __m256 const t3 = _mm256_unpackhi_ps(r[2], r[3]);
    __m256 const t4 = _mm256_unpacklo_ps(r[4], r[5]);
    __m256 const t5 = _mm256_unpackhi_ps(r[4], r[5]);
    __m256 const t6 = _mm256_unpacklo_ps(r[6], r[7]);
    __m256 const t7 = _mm256_unpackhi_ps(r[6], r[7]);
    __m256 const s0 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(1, 0, 1, 0));
    __m256 const s1 = _mm256_shuffle_ps(t0, t2, _MM_SHUFFLE(3, 2, 3, 2));
    __m256 const s2 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(1, 0, 1, 0));
    __m256 const s3 = _mm256_shuffle_ps(t1, t3, _MM_SHUFFLE(3, 2, 3, 2));
    __m256 const s4 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(1, 0, 1, 0));
    __m256 const s5 = _mm256_shuffle_ps(t4, t6, _MM_SHUFFLE(3, 2, 3, 2));
    __m256 const s6 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(1, 0, 1, 0));
    __m256 const s7 = _mm256_shuffle_ps(t5, t7, _MM_SHUFFLE(3, 2, 3, 2));
    r[0] = _mm256_permute2f128_ps(s0, s4, 0x20);
    r[1] = _mm256_permute2f128_ps(s1, s5, 0x20);
    r[2] = _mm256_permute2f128_ps(s2, s6, 0x20);
    r[3] = _mm256_permute2f128_ps(s3, s7, 0x20);
    r[4] = _mm256_permute2f128_ps(s0, s4, 0x31);
    r[5] = _mm256_permute2f128_ps(s1, s5, 0x31);
    r[6] = _mm256_permute2f128_ps(s2, s6, 0x31);
    r[7] = _mm256_permute2f128_ps(s3, s7, 0x31);
}

}  // namespace

namespace
{

// Groups blocks of eight rows side by side: each step waits for the
// division before it, so independent rows in flight keep the divider busy.
// Multiply, add and divide one by one as the steps one by one do (no fused
// multiply-add), so both give the same floats.
template <int Groups>
__attribute__((target("avx2"))) inline void alongRowsWide(float* rows, float const* links, size_t stride,
                                                          int firstColumn, int lastColumn, int dc, int ac)
{
    constexpr int eight = 8;
    // The direction follows from the order of the end columns. For multi-column ranges dc has to
    // be -step, since previous always carries the column just finished.
    int const step = firstColumn <= lastColumn ? 1 : -1;
    // Both ends count: 9 down to 2 is eight columns. An empty range cannot be expressed, so a
    // caller has to leave it out itself.
    int const count = std::abs(lastColumn - firstColumn) + 1;
    __m256 const one = _mm256_set1_ps(1.0f);
    __m256 previous[Groups];
    for (int g = 0; g < Groups; ++g)
    {
        // Collects the already final column before the first one, one sample per row. firstColumn
        // + dc must therefore lie inside the row.
        alignas(32) float start[eight];
        for (int j = 0; j < eight; ++j)
            start[j] = rows[size_t(g * eight + j) * stride + size_t(firstColumn + dc)];
        previous[g] = _mm256_load_ps(start);
    }
    int c = firstColumn;
    int done = 0;
    for (; count - done >= eight; done += eight, c += eight * step)
    {
        // Loads run left to right in either direction, so a backward block starts seven columns
        // earlier: c = 20 covers 13 .. 20.
        int const left = step > 0 ? c : c - (eight - 1);
        __m256 v[Groups][eight], a[Groups][eight];
        for (int g = 0; g < Groups; ++g)
        {
            for (int j = 0; j < eight; ++j)
            {
                size_t const row = size_t(g * eight + j) * stride;
                v[g][j] = _mm256_loadu_ps(rows + row + size_t(left));
                a[g][j] = _mm256_loadu_ps(links + row + size_t(left + ac));
            }
            // From here v[g][i] is column left + i of eight rows, and a[g][i] the links for it, so
            // one vector operation advances eight rows by one column.
            transposeEight(v[g]);
            transposeEight(a[g]);
        }
        for (int k = 0; k < eight; ++k)
        {
            // Backward passes take the lanes from 7 down, keeping the recursion in order: with
            // columns 13 .. 20 loaded, the first step is column 20.
            int const i = step > 0 ? k : eight - 1 - k;
            for (int g = 0; g < Groups; ++g)
            {
                __m256 const sum = _mm256_add_ps(_mm256_mul_ps(previous[g], a[g][i]), v[g][i]);
                // The result goes both to the block and into previous, which survives into the
                // next block, so finished columns need not be read back.
                previous[g] = v[g][i] = _mm256_div_ps(sum, _mm256_add_ps(a[g][i], one));
            }
        }
        // The blocks are turned back and stored before the rest runs, because the rest reads its
        // neighbour from memory.
        for (int g = 0; g < Groups; ++g)
        {
            transposeEight(v[g]);
            for (int j = 0; j < eight; ++j)
                _mm256_storeu_ps(rows + size_t(g * eight + j) * stride + size_t(left), v[g][j]);
        }
    }
    // Needed, as c is now one step past lastColumn and the loop below, which stops only on meeting
    // that column, would run on.
    if (done == count)
        return;
    // The last one to seven columns go row by row. row[x + dc] is the last stored column, or the
    // given start if no block ran.
    for (int j = 0; j < Groups * eight; ++j)
    {
        float* const row = rows + size_t(j) * stride;
        float const* const link = links + size_t(j) * stride;
        for (int x = c;; x += step)
        {
            float const k = link[x + ac];
            row[x] = (row[x + dc] * k + row[x]) / (k + 1.0f);
            if (x == lastColumn)
                break;
        }
    }
}

}  // namespace

__attribute__((target("avx2"))) void GradPyrRows::alongEightRowsWide(float* rows, float const* links, size_t stride,
                                                                     int firstColumn, int lastColumn, int dc, int ac)
{
    alongRowsWide<1>(rows, links, stride, firstColumn, lastColumn, dc, ac);
}

// The second group is rows 8 .. 15, found at g * 8 rows from the start, so all sixteen rows must
// exist at the same stride.
__attribute__((target("avx2"))) void GradPyrRows::alongSixteenRowsWide(float* rows, float const* links,
                                                                       size_t stride, int firstColumn,
                                                                       int lastColumn, int dc, int ac)
{
    alongRowsWide<2>(rows, links, stride, firstColumn, lastColumn, dc, ac);
}

namespace
{

// A pixel's three samples take the low three lanes of a half; the fourth
// is neither read nor written.
__attribute__((target("avx2"))) inline __m128i threeLanes()
{
    // A lane takes part when its top bit is set. A full four-lane store would overwrite the next
    // pixel's first sample, and at the end of a plane reach beyond it.
    return _mm_setr_epi32(-1, -1, -1, 0);
}

// The pixels at column of rows 2 pair and 2 pair + 1, in one vector.
__attribute__((target("avx2"))) inline __m256 loadPair(float const* rows, size_t stride, int pair, int column)
{
    // stride and column are in pixels, hence the factor 3. With stride 100, pair 1 and column 5
    // start at float 615, and the odd row lies 300 floats on.
    float const* const first = rows + (size_t(2 * pair) * stride + size_t(column)) * 3;
    return _mm256_set_m128(_mm_maskload_ps(first + stride * 3, threeLanes()), _mm_maskload_ps(first, threeLanes()));
}

// The inverse of loadPair: the low half goes to the even row, the high half to the odd one.
__attribute__((target("avx2"))) inline void storePair(float* rows, size_t stride, int pair, int column, __m256 v)
{
    float* const first = rows + (size_t(2 * pair) * stride + size_t(column)) * 3;
    _mm_maskstore_ps(first, threeLanes(), _mm256_castps256_ps128(v));
    _mm_maskstore_ps(first + stride * 3, threeLanes(), _mm256_extractf128_ps(v, 1));
}

}  // namespace

__attribute__((target("avx2"))) void GradPyrRows::alongEightRowsThreeWide(float* rows, float const* links,
                                                                          size_t stride, int firstColumn,
                                                                          int lastColumn, int dc, int ac)
{
    constexpr int pairs = 4;
    __m256 const one = _mm256_set1_ps(1.0f);
    int const step = firstColumn <= lastColumn ? 1 : -1;
    __m256 previous[pairs];
    for (int p = 0; p < pairs; ++p)
        previous[p] = loadPair(rows, stride, p, firstColumn + dc);
    for (int c = firstColumn;; c += step)
    {
        // There is one link per pixel, so links are addressed without the factor 3 that the
        // samples need.
        size_t const link = size_t(c + ac);
        for (int p = 0; p < pairs; ++p)
        {
            // Each half repeats its own row's link, low for the even row as in loadPair, so a
            // pixel's three samples share one weight.
            __m256 const k = _mm256_set_m128(_mm_set1_ps(links[size_t(2 * p + 1) * stride + link]),
                                             _mm_set1_ps(links[size_t(2 * p) * stride + link]));
            __m256 const sum = _mm256_add_ps(_mm256_mul_ps(previous[p], k), loadPair(rows, stride, p, c));
            previous[p] = _mm256_div_ps(sum, _mm256_add_ps(k, one));
            storePair(rows, stride, p, c, previous[p]);
        }
        // Tested after the work, so lastColumn is included and a single column also works in
        // either direction.
        if (c == lastColumn)
            break;
    }
}
