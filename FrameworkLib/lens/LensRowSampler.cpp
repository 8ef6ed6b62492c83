#include "LensRowSampler.h"

#include <immintrin.h>

#include <algorithm>
#include <climits>

namespace
{
// The sample held in the low half of the gathered word (the first channel)
// or in its high half (any other), as a float.
__attribute__((target("avx2"))) inline __m256 wordSample(const int* words, __m256i index, __m256i mask, bool low)
{
    const __m256i word = _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), words, index, mask, 2);
    return _mm256_cvtepi32_ps(low ? _mm256_and_si256(word, _mm256_set1_epi32(0xffff)) : _mm256_srli_epi32(word, 16));
}

// Both horizontal neighbours of eight lanes, for three samples a pixel: the
// 64 bits from a sample end with the same channel of the next pixel, so one
// masked gather per pixel pair (two for eight lanes) reads nothing beyond the
// two neighbours.
__attribute__((target("avx2"))) inline void pairSamples(const long long* samples, __m256i index, __m256i mask,
                                                         __m256& near, __m256& far)
{
    const __m256i none = _mm256_setzero_si256();
    const __m256i lowHalf = _mm256_mask_i32gather_epi64(none, samples, _mm256_castsi256_si128(index),
                                                        _mm256_cvtepi32_epi64(_mm256_castsi256_si128(mask)), 2);
    const __m256i highHalf = _mm256_mask_i32gather_epi64(none, samples, _mm256_extracti128_si256(index, 1),
                                                         _mm256_cvtepi32_epi64(_mm256_extracti128_si256(mask, 1)), 2);
    // Low 32 bits of each word, then high 32 bits, in lane order.
    const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i a = _mm256_permutevar8x32_epi32(lowHalf, split);
    const __m256i b = _mm256_permutevar8x32_epi32(highHalf, split);
    const __m256i lows = _mm256_permute2x128_si256(a, b, 0x20);
    const __m256i highs = _mm256_permute2x128_si256(a, b, 0x31);
    near = _mm256_cvtepi32_ps(_mm256_and_si256(lows, _mm256_set1_epi32(0xffff)));
    far = _mm256_cvtepi32_ps(_mm256_srli_epi32(highs, 16));
}
}  // namespace

bool LensRowSampler::wideFormFits(const Source& source)
{
    return source.pixelStep >= 2 && source.rowStep > 0 && source.samples > 0 && source.samples < INT_MAX / 2;
}

void LensRowSampler::sample(const Source& source, int channel, const float* xs, const float* ys, int count,
                            const float* gains, float maximum, float* values)
{
    if (__builtin_cpu_supports("avx2") && wideFormFits(source) && channel < source.pixelStep)
        sampleWide(source, channel, xs, ys, count, gains, maximum, values);
    else
        samplePlain(source, channel, xs, ys, 0, count, gains, maximum, values);
}

void LensRowSampler::samplePlain(const Source& source, int channel, const float* xs, const float* ys, int begin,
                                 int count, const float* gains, float maximum, float* values)
{
    const uint16_t* base = source.base + channel;
    for (int i = begin; i < count; ++i) {
        const float sx = xs[i] - source.left;
        const float sy = ys[i] - source.top;
        // Tested as floats, so NaN and far positions never reach the integer
        // conversion.
        if (!((sx >= 0) & (sx < source.spanX) & (sy >= 0) & (sy < source.spanY))) {
            values[i] = maximum;
            continue;
        }
        const int x0 = int(sx);
        const int y0 = int(sy);
        const float fx = sx - float(x0), fy = sy - float(y0);
        const uint16_t* s0 = base + int64_t(y0) * source.rowStep + int64_t(x0) * source.pixelStep;
        const uint16_t* s1 = s0 + source.rowStep;
        const float top0 = float(s0[0]) * (1 - fx) + float(s0[source.pixelStep]) * fx;
        const float top1 = float(s1[0]) * (1 - fx) + float(s1[source.pixelStep]) * fx;
        float value = top0 * (1 - fy) + top1 * fy;
        if (gains)
            value = std::min(maximum, value * gains[i]);
        values[i] = value;
    }
}

// Eight pixels at a time. Each neighbour is one masked gather of the 32 bits
// that hold the sample and the one before it (after it for the first channel),
// so no read leaves the pixel; outside lanes read nothing. With three samples
// a pixel, each row's two neighbours come from one 64-bit gather instead.
__attribute__((target("avx2"))) void LensRowSampler::sampleWide(const Source& source, int channel, const float* xs,
                                                                 const float* ys, int count, const float* gains,
                                                                 float maximum, float* values)
{
    const int* words = reinterpret_cast<const int*>(source.base);
    const __m256 zero = _mm256_setzero_ps(), one = _mm256_set1_ps(1.0f);
    const __m256 left = _mm256_set1_ps(source.left), top = _mm256_set1_ps(source.top);
    const __m256 spanX = _mm256_set1_ps(source.spanX), spanY = _mm256_set1_ps(source.spanY);
    const __m256 most = _mm256_set1_ps(maximum);
    const __m256i pixelStep = _mm256_set1_epi32(int(source.pixelStep));
    const __m256i rowStep = _mm256_set1_epi32(int(source.rowStep));
    const bool pairs = source.pixelStep == 3;
    const __m256i start = _mm256_set1_epi32(pairs || channel == 0 ? channel : channel - 1);
    const bool first = channel == 0;
    const long long* pairWords = reinterpret_cast<const long long*>(source.base);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const __m256 sx = _mm256_sub_ps(_mm256_loadu_ps(xs + i), left);
        const __m256 sy = _mm256_sub_ps(_mm256_loadu_ps(ys + i), top);
        const __m256 inside = _mm256_and_ps(
            _mm256_and_ps(_mm256_cmp_ps(sx, zero, _CMP_GE_OQ), _mm256_cmp_ps(sx, spanX, _CMP_LT_OQ)),
            _mm256_and_ps(_mm256_cmp_ps(sy, zero, _CMP_GE_OQ), _mm256_cmp_ps(sy, spanY, _CMP_LT_OQ)));
        const __m256i mask = _mm256_castps_si256(inside);
        const __m256i x0 = _mm256_cvttps_epi32(sx), y0 = _mm256_cvttps_epi32(sy);
        const __m256 fx = _mm256_sub_ps(sx, _mm256_cvtepi32_ps(x0));
        const __m256 fy = _mm256_sub_ps(sy, _mm256_cvtepi32_ps(y0));
        const __m256i at = _mm256_add_epi32(
            _mm256_add_epi32(_mm256_mullo_epi32(y0, rowStep), _mm256_mullo_epi32(x0, pixelStep)), start);
        const __m256i below = _mm256_add_epi32(at, rowStep);
        __m256 n00, n01, n10, n11;
        if (pairs) {
            pairSamples(pairWords, at, mask, n00, n01);
            pairSamples(pairWords, below, mask, n10, n11);
        } else {
            n00 = wordSample(words, at, mask, first);
            n01 = wordSample(words, _mm256_add_epi32(at, pixelStep), mask, first);
            n10 = wordSample(words, below, mask, first);
            n11 = wordSample(words, _mm256_add_epi32(below, pixelStep), mask, first);
        }
        const __m256 gx = _mm256_sub_ps(one, fx);
        const __m256 top0 = _mm256_add_ps(_mm256_mul_ps(n00, gx), _mm256_mul_ps(n01, fx));
        const __m256 top1 = _mm256_add_ps(_mm256_mul_ps(n10, gx), _mm256_mul_ps(n11, fx));
        __m256 value = _mm256_add_ps(_mm256_mul_ps(top0, _mm256_sub_ps(one, fy)), _mm256_mul_ps(top1, fy));
        if (gains)
            value = _mm256_min_ps(_mm256_mul_ps(value, _mm256_loadu_ps(gains + i)), most);
        _mm256_storeu_ps(values + i, _mm256_blendv_ps(most, value, inside));
    }
    samplePlain(source, channel, xs, ys, i, count, gains, maximum, values);
}
