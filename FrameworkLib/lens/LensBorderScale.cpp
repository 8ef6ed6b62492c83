/*
 * Finds how far a border pixel must be pulled towards the centre so that the source cells its red,
 * green and blue samples fall in stay within its own radius. The dispatcher picks a form by
 * processor; the wide form broadcasts the model constants once, works through groups of eight and
 * hands the remaining pixels to the plain form. The running least goes in as best and comes out
 * lowered or unchanged, so calls can be chained over several runs of pixels. Both forms keep the
 * same order of operations, because a regrouped product would round differently; a change to one
 * must be made in the other.
 */
#include "LensBorderScale.h"

#include "LensfunCorrector.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <limits>

float LensBorderScale::leastRatio(const Geometry& geometry, const float* xs, const float* ys, int count, float best)
{
    // The wide form is compiled for AVX2 by its own attribute, so it may run only after this
    // check; a processor without AVX2 would stop on an illegal instruction.
    if (__builtin_cpu_supports("avx2"))
        return leastRatioWide(geometry, xs, ys, count, best);
    return leastRatioPlain(geometry, xs, ys, 0, count, best);
}

// Here count is the end index, not the number of pixels left, since xs and ys are indexed from
// their start. With 19 pixels the wide form does 0 to 15 and calls this with begin 16 and count
// 19.
float LensBorderScale::leastRatioPlain(const Geometry& g, const float* xs, const float* ys, int begin, int count,
                                       float best)
{
    for (int i = begin; i < count; ++i) {
        // Pixels become lens units measured from the optical centre: with 0.5 units per pixel and
        // centerX 1, pixel 0 gives u = -1.
        const float u = xs[i] * g.unitsPerPixel - g.centerX;
        const float v = ys[i] * g.unitsPerPixel - g.centerY;
        const float r = std::hypot(u, v);
        const float w = LensfunCorrector::DistortionFactor(*g.distortion, r);
        float red = 1, blue = 1;
        // The colour model takes the radius after distortion, as a fraction of the corner radius,
        // so r * w is divided here and not r alone.
        LensfunCorrector::TcaFactors(*g.tca, r * w / g.cornerRadius, red, blue);
        const float gx = u * w, gy = v * w;
        const float points[3][2] = {{gx * red, gy * red}, {gx, gy}, {gx * blue, gy * blue}};
        // The squares are compared and one root taken. The farthest of a
        // cell's four corners pairs its farther side across with its farther
        // side down (a rounded sum never falls as a term grows).
        float farthestSquare = 0;
        // A channel whose position is NaN adds nothing, because std::max keeps its first argument
        // when the comparison is false.
        for (const auto& p : points) {
            // Back to pixels to find the cell, then its sides return to lens units. With 0.5 units
            // per pixel, 2 pixels per unit and centerX 1, a point at -0.7 falls in cell 0, whose
            // sides are -1 and -0.5; the left one is farther.
            const float cx = std::floor((p[0] + g.centerX) * g.pixelsPerUnit);
            const float cy = std::floor((p[1] + g.centerY) * g.pixelsPerUnit);
            const float left = cx * g.unitsPerPixel - g.centerX, right = (cx + 1) * g.unitsPerPixel - g.centerX;
            const float top = cy * g.unitsPerPixel - g.centerY, bottom = (cy + 1) * g.unitsPerPixel - g.centerY;
            const float across = std::max(left * left, right * right);
            const float down = std::max(top * top, bottom * bottom);
            farthestSquare = std::max(farthestSquare, across + down);
        }
        const float farthest = std::sqrt(farthestSquare);
        // A zero distance would divide by zero and an infinite one would give a ratio of 0 that
        // wins every comparison, so such pixels are passed over.
        if (farthest > 0 && std::isfinite(farthest))
            best = std::min(best, r / farthest);
    }
    return best;
}

namespace
{
// A constant the profile does not hold reads as 0, so its term drops out of the polynomial.
float constantOf(const ModelParameters& m, size_t i)
{
    return i < m.constants.size() ? float(m.constants[i]) : 0.0f;
}

// std::max(a, b) of eight lanes: b where a < b, else a.
__attribute__((target("avx2"), always_inline)) inline __m256 maxOf(__m256 a, __m256 b)
{
    // The operands are swapped on purpose: the instruction returns its second operand when either
    // is NaN, so a is kept, as std::max does.
    return _mm256_max_ps(b, a);
}

// The plain form's float hypotenuse: the squares summed in double, where
// they are exact, and the root rounded back.
__attribute__((target("avx2"), always_inline)) inline __m128 hypotenuseHalf(__m128 u, __m128 v)
{
    const __m256d x = _mm256_cvtps_pd(u), y = _mm256_cvtps_pd(v);
    return _mm256_cvtpd_ps(_mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(x, x), _mm256_mul_pd(y, y))));
}

// The plain form's float hypotenuse: the squares summed in double, where
// they are exact, and the root rounded back.
__attribute__((target("avx2"), always_inline)) inline __m256 hypotenuse(__m256 u, __m256 v)
{
    // The first argument becomes the upper half, so the lanes keep their pixel order.
    return _mm256_set_m128(hypotenuseHalf(_mm256_extractf128_ps(u, 1), _mm256_extractf128_ps(v, 1)),
                           hypotenuseHalf(_mm256_castps256_ps128(u), _mm256_castps256_ps128(v)));
}

// The distortion and colour models of the plain form's static functions,
// with their constants as those read them, evaluated in the same order.
struct WideModels {
    LensProfileModel distortion;
    // rest is the constant term that brings the polynomial to 1 at radius 1.
    __m256 k0, k1, k2, rest;
    LensProfileModel tca;
    // For TCAPoly3, 0 to 2 belong to red, 3 to 5 to blue and 6 is the shared amount; TCAManual
    // uses only 0 to 3.
    __m256 c[7];
    __m256 red, blue;  // for a model that does not vary with the radius
};

__attribute__((target("avx2"))) WideModels wideModels(const LensBorderScale::Geometry& g)
{
    WideModels m;
    m.distortion = g.distortion->model;
    const float k0 = constantOf(*g.distortion, 0), k1 = constantOf(*g.distortion, 1);
    const float k2 = constantOf(*g.distortion, 2);
    m.k0 = _mm256_set1_ps(k0);
    m.k1 = _mm256_set1_ps(k1);
    m.k2 = _mm256_set1_ps(k2);
    // Poly3 evaluates k0 alone, so only k0 is subtracted: k0 = 0.02 gives 0.98, and at r = 1 the
    // factor is 0.02 + 0.98 = 1.
    m.rest = _mm256_set1_ps(m.distortion == LensProfileModel::DistortionPoly3 ? 1 - k0 : 1 - k0 - k1 - k2);
    m.tca = g.tca->model;
    for (size_t i = 0; i < 7; ++i)
        m.c[i] = _mm256_set1_ps(constantOf(*g.tca, i));
    float red = 1, blue = 1;
    // Radius 0 will do, as only the default case of tcaFactors reads these two values.
    LensfunCorrector::TcaFactors(*g.tca, 0, red, blue);
    m.red = _mm256_set1_ps(red);
    m.blue = _mm256_set1_ps(blue);
    return m;
}

__attribute__((target("avx2"), always_inline)) inline __m256 distortionFactor(const WideModels& m, __m256 r)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    switch (m.distortion) {
    case LensProfileModel::DistortionPoly3:
        return _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(m.k0, r), r), m.rest);
    case LensProfileModel::DistortionPoly5: {
        const __m256 second = _mm256_mul_ps(_mm256_mul_ps(m.k0, r), r);
        // r is multiplied in four times from the left; squaring r * r would save a step but could
        // round differently from the plain form.
        const __m256 fourth = _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(m.k1, r), r), r), r);
        return _mm256_add_ps(_mm256_add_ps(one, second), fourth);
    }
    case LensProfileModel::DistortionPTLens:
    case LensProfileModel::DistortionManual: {
        // The manual model takes its cube and square constants the other
        // way round.
        const bool manual = m.distortion == LensProfileModel::DistortionManual;
        const __m256 cube = _mm256_mul_ps(_mm256_mul_ps(_mm256_mul_ps(manual ? m.k1 : m.k0, r), r), r);
        const __m256 square = _mm256_mul_ps(_mm256_mul_ps(manual ? m.k0 : m.k1, r), r);
        return _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(cube, square), _mm256_mul_ps(m.k2, r)), m.rest);
    }
    default:
        return one;
    }
}

// 1 + amount * (c0 x^2 + c1 x + c2 - 1).
__attribute__((target("avx2"), always_inline)) inline __m256 poly3Factor(const __m256* c, __m256 amount, __m256 x)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 poly =
        _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(c[0], x), x), _mm256_mul_ps(c[1], x)), c[2]);
    // An amount of 0 gives exactly 1. With c = (0, 0, 1.001) and amount 0.5 the factor is 1 + 0.5
    // * 0.001 = 1.0005.
    return _mm256_add_ps(one, _mm256_mul_ps(amount, _mm256_sub_ps(poly, one)));
}

__attribute__((target("avx2"), always_inline)) inline void tcaFactors(const WideModels& m, __m256 x, __m256& red,
                                                                       __m256& blue)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    switch (m.tca) {
    case LensProfileModel::TCAPoly3:
        red = poly3Factor(m.c, m.c[6], x);
        blue = poly3Factor(m.c + 3, m.c[6], x);
        return;
    case LensProfileModel::TCAManual:
        // The constants alternate between channels: red takes 1 and 3, blue takes 0 and 2.
        red = _mm256_add_ps(_mm256_add_ps(one, m.c[1]), _mm256_mul_ps(_mm256_mul_ps(m.c[3], x), x));
        blue = _mm256_add_ps(_mm256_add_ps(one, m.c[0]), _mm256_mul_ps(_mm256_mul_ps(m.c[2], x), x));
        return;
    default:
        red = m.red;
        blue = m.blue;
    }
}
}  // namespace

__attribute__((target("avx2"))) float LensBorderScale::leastRatioWide(const Geometry& g, const float* xs,
                                                                       const float* ys, int count, float best)
{
    const WideModels m = wideModels(g);
    const __m256 one = _mm256_set1_ps(1.0f), zero = _mm256_setzero_ps();
    const __m256 infinity = _mm256_set1_ps(std::numeric_limits<float>::infinity());
    const __m256 centerX = _mm256_set1_ps(g.centerX), centerY = _mm256_set1_ps(g.centerY);
    const __m256 units = _mm256_set1_ps(g.unitsPerPixel), pixels = _mm256_set1_ps(g.pixelsPerUnit);
    const __m256 corner = _mm256_set1_ps(g.cornerRadius);
    // Each lane keeps its own least ratio; a least of non-NaN floats does
    // not depend on the order they come in.
    __m256 least = _mm256_set1_ps(best);
    int i = 0;
    // Only full groups of eight are loaded, so nothing past count is read; the loads accept
    // unaligned arrays.
    for (; i + 8 <= count; i += 8) {
        const __m256 u = _mm256_sub_ps(_mm256_mul_ps(_mm256_loadu_ps(xs + i), units), centerX);
        const __m256 v = _mm256_sub_ps(_mm256_mul_ps(_mm256_loadu_ps(ys + i), units), centerY);
        const __m256 r = hypotenuse(u, v);
        const __m256 w = distortionFactor(m, r);
        __m256 red, blue;
        tcaFactors(m, _mm256_div_ps(_mm256_mul_ps(r, w), corner), red, blue);
        const __m256 gx = _mm256_mul_ps(u, w), gy = _mm256_mul_ps(v, w);
        const __m256 points[3][2] = {{_mm256_mul_ps(gx, red), _mm256_mul_ps(gy, red)},
                                     {gx, gy},
                                     {_mm256_mul_ps(gx, blue), _mm256_mul_ps(gy, blue)}};
        __m256 farthestSquare = zero;
        for (const auto& p : points) {
            const __m256 cx = _mm256_floor_ps(_mm256_mul_ps(_mm256_add_ps(p[0], centerX), pixels));
            const __m256 cy = _mm256_floor_ps(_mm256_mul_ps(_mm256_add_ps(p[1], centerY), pixels));
            const __m256 left = _mm256_sub_ps(_mm256_mul_ps(cx, units), centerX);
            const __m256 right = _mm256_sub_ps(_mm256_mul_ps(_mm256_add_ps(cx, one), units), centerX);
            const __m256 top = _mm256_sub_ps(_mm256_mul_ps(cy, units), centerY);
            const __m256 bottom = _mm256_sub_ps(_mm256_mul_ps(_mm256_add_ps(cy, one), units), centerY);
            const __m256 across = maxOf(_mm256_mul_ps(left, left), _mm256_mul_ps(right, right));
            const __m256 down = maxOf(_mm256_mul_ps(top, top), _mm256_mul_ps(bottom, bottom));
            farthestSquare = maxOf(farthestSquare, _mm256_add_ps(across, down));
        }
        const __m256 farthest = _mm256_sqrt_ps(farthestSquare);
        // Ordered comparisons are false for NaN, so this mask admits what the plain form's test
        // for a positive, finite distance admits.
        const __m256 counted =
            _mm256_and_ps(_mm256_cmp_ps(farthest, zero, _CMP_GT_OQ), _mm256_cmp_ps(farthest, infinity, _CMP_LT_OQ));
        // std::min(least, ratio): the ratio where it is less, so NaN never
        // enters.
        const __m256 lower = _mm256_min_ps(_mm256_div_ps(r, farthest), least);
        // Lanes outside the mask keep their earlier least, whatever their division gave.
        least = _mm256_blendv_ps(least, lower, counted);
    }
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, least);
    for (const float lane : lanes)
        best = std::min(best, lane);
    // i is now the first pixel not yet done; with fewer than eight pixels it is 0 and the plain
    // form does them all.
    return leastRatioPlain(g, xs, ys, i, count, best);
}
