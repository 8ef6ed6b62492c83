/*
 * Converts interleaved 16-bit RGB to scaled Lab through a table in place of the cube root.
 * xtransCielab sends groups of four pixels through SSE2 and the remaining ones through the scalar
 * form. Both apply the same operations in the same order, so a change to one belongs in the other
 * too, or a pixel's result could depend on its position in the row.
 */
#include "XTransCielab.h"

#include <emmintrin.h>

#include <cmath>
#include <cstddef>

namespace {

// The negated test sends NaN to 0 as well, and the cap comes before the cast so that large values
// cannot overflow int. Fractions are dropped: 12.9 gives 12.
int curveIndex(float v, int last)
{
    if (!(v > 0.0f))
        return 0;
    const int i = v >= float(last) ? last : int(v);
    return i;
}

// The scalar conversion, also used for the pixels a group of four leaves.
void convertOne(const uint16_t* rgb, int16_t* lab, const float* curve, int last)
{
    const float r = rgb[0] / 65535.0f;
    const float g = rgb[1] / 65535.0f;
    const float b = rgb[2] / 65535.0f;
    // Normalised to the white first, then scaled to the curve's indices.
    const float x = (0.4124564f * r + 0.3575761f * g + 0.1804375f * b) / 0.95047f * 65535.0f;
    const float y = (0.2126729f * r + 0.7151522f * g + 0.072175f * b) * 65535.0f;
    const float z = (0.0193339f * r + 0.119192f * g + 0.9503041f * b) / 1.08883f * 65535.0f;
    const float fx = curve[curveIndex(x, last)];
    const float fy = curve[curveIndex(y, last)];
    const float fz = curve[curveIndex(z, last)];
    // For white, fy is 1 and L is (116 - 16) * 64 = 6400. The factors 32000 and 12800 are 500 * 64
    // and 200 * 64. With the curve from xtransLabCurve two entries differ by at most about 0.862,
    // so a stays within about 27586 and fits 16 bits.
    lab[0] = int16_t(int((116.0f * fy - 16.0f) * 64.0f));
    lab[1] = int16_t(int((fx - fy) * 32000.0f));
    lab[2] = int16_t(int((fy - fz) * 12800.0f));
}

inline __m128 mul(__m128 a, float b) { return _mm_mul_ps(a, _mm_set1_ps(b)); }

// a * r + b * g + c * b in that order, four pixels at once.
inline __m128 weighted(__m128 r, __m128 g, __m128 b, float wr, float wg, float wb)
{
    // Float addition is not associative; regrouping the sums could change the last bit against the
    // scalar form.
    return _mm_add_ps(_mm_add_ps(mul(r, wr), mul(g, wg)), mul(b, wb));
}

// Four curve indices as the scalar curveIndex gives them: maxps turns NaN
// and negatives into 0, then the value is capped at the last index.
inline void indices(__m128 v, int last, int out[4])
{
    // v must be the first operand: maxps returns the second when either is NaN.
    const __m128 clamped = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(float(last)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_cvttps_epi32(clamped));
}

// Four pixels with the scalar form's operations, in its order, lane by lane.
void convertFour(const uint16_t* rgb, int16_t* lab, const float* curve, int last)
{
    const __m128 scale = _mm_set1_ps(65535.0f);
    const __m128 r = _mm_div_ps(_mm_setr_ps(rgb[0], rgb[3], rgb[6], rgb[9]), scale);
    const __m128 g = _mm_div_ps(_mm_setr_ps(rgb[1], rgb[4], rgb[7], rgb[10]), scale);
    const __m128 b = _mm_div_ps(_mm_setr_ps(rgb[2], rgb[5], rgb[8], rgb[11]), scale);
    const __m128 x =
        mul(_mm_div_ps(weighted(r, g, b, 0.4124564f, 0.3575761f, 0.1804375f), _mm_set1_ps(0.95047f)), 65535.0f);
    const __m128 y = mul(weighted(r, g, b, 0.2126729f, 0.7151522f, 0.072175f), 65535.0f);
    const __m128 z =
        mul(_mm_div_ps(weighted(r, g, b, 0.0193339f, 0.119192f, 0.9503041f), _mm_set1_ps(1.08883f)), 65535.0f);
    int ix[4];
    int iy[4];
    int iz[4];
    indices(x, last, ix);
    indices(y, last, iy);
    indices(z, last, iz);
    // SSE2 has no gather instruction, so the table is read one entry at a time.
    const __m128 fx = _mm_setr_ps(curve[ix[0]], curve[ix[1]], curve[ix[2]], curve[ix[3]]);
    const __m128 fy = _mm_setr_ps(curve[iy[0]], curve[iy[1]], curve[iy[2]], curve[iy[3]]);
    const __m128 fz = _mm_setr_ps(curve[iz[0]], curve[iz[1]], curve[iz[2]], curve[iz[3]]);
    alignas(16) int L[4];
    alignas(16) int A[4];
    alignas(16) int B[4];
    // The aligned store needs the alignas(16) on these arrays; the conversion truncates towards
    // zero like the scalar cast.
    _mm_store_si128(reinterpret_cast<__m128i*>(L),
                    _mm_cvttps_epi32(mul(_mm_sub_ps(mul(fy, 116.0f), _mm_set1_ps(16.0f)), 64.0f)));
    _mm_store_si128(reinterpret_cast<__m128i*>(A), _mm_cvttps_epi32(mul(_mm_sub_ps(fx, fy), 32000.0f)));
    _mm_store_si128(reinterpret_cast<__m128i*>(B), _mm_cvttps_epi32(mul(_mm_sub_ps(fy, fz), 12800.0f)));
    for (int k = 0; k < 4; ++k, lab += 3)
    {
        lab[0] = int16_t(L[k]);
        lab[1] = int16_t(A[k]);
        lab[2] = int16_t(B[k]);
    }
}

}  // namespace

void xtransCielab(const uint16_t* rgb, int16_t* lab, int count, const std::vector<float>& labCurve)
{
    if (labCurve.empty())
        return;
    const int last = int(labCurve.size()) - 1;
    const float* curve = labCurve.data();
    int i = 0;
    // Ten pixels make two groups of four and leave two for the scalar loop.
    for (; i + 4 <= count; i += 4, rgb += 12, lab += 12)
        convertFour(rgb, lab, curve, last);
    for (; i < count; ++i, rgb += 3, lab += 3)
        convertOne(rgb, lab, curve, last);
}

std::vector<float> xtransLabCurve()
{
    std::vector<float> curve(65536);
    for (int k = 0; k < 65536; ++k)
    {
        const double t = k / 65535.0;
        // Entries up to k = 580 use the linear toe. Entry 0 is 0.13793103, which makes L of black
        // come out as 0, since 116 times it is about 16.
        curve[size_t(k)] = t > 0.008856 ? float(std::pow(t, 1.0 / 3.0)) : float(7.787 * t + 0.13793103);
    }
    return curve;
}
