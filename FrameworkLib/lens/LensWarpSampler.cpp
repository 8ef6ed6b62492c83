/*
 * Resamples one row of pixels bilinearly at given floating-point positions and writes rounded
 * 16-bit samples. sampleRow picks the AVX2 form when the processor has it and wideFormFits accepts
 * the layout, and the plain form otherwise. sampleWide takes eight pixels at a time and hands the
 * rest to samplePlain, so one row may come from both and the order of the arithmetic must stay the
 * same in each. Both hold a position to the source's edges before taking its neighbours.
 */
#include "LensWarpSampler.h"

#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
// A position held to [low, high]; not-a-number goes to low.
float clampedPosition(float v, int low, int high)
{
    // Negated because comparisons with NaN are false: a test of v <= low would let NaN through to
    // the next line, which would return high.
    if (!(v > float(low)))
        return float(low);
    return v < float(high) ? v : float(high);
}

// Rounded, so an identity warp gives back its source.
uint16_t storedSample(float v)
{
    // Held before rounding, so the largest value still fits: 65535 + 0.5 floors back to 65535. In
    // between, 1234.4 gives 1234 and 1234.5 gives 1235.
    return uint16_t(std::floor(std::clamp(v, 0.0f, 65535.0f) + 0.5f));
}

// Low half of each gathered word for the first channel, high half otherwise.
__attribute__((target("avx2"))) inline __m256 wordSample(const int* words, __m256i index, bool low)
{
    // The index counts samples, hence the scale of 2 bytes. x86 is little-endian, so the low half
    // is the sample at the index and the high half the one after it.
    const __m256i word = _mm256_i32gather_epi32(words, index, 2);
    return _mm256_cvtepi32_ps(low ? _mm256_and_si256(word, _mm256_set1_epi32(0xffff)) : _mm256_srli_epi32(word, 16));
}
}  // namespace

bool LensWarpSampler::wideFormFits(const Source& source, int channels)
{
    // With one channel, a word read at the last pixel could run past the buffer. Four is the size
    // of the samples array in sampleWide, and the bound on samples keeps offsets inside the buffer
    // within a 32-bit lane.
    return channels >= 2 && channels <= 4 && source.pixelStep >= channels && source.rowStep > 0 &&
           source.samples > 0 && source.samples < INT_MAX / 2;
}

void LensWarpSampler::sampleRow(const Source& source, int channels, const std::pair<float, float>* positions,
                                int count, uint16_t* out, int64_t outPixelStep)
{
    if (__builtin_cpu_supports("avx2") && wideFormFits(source, channels))
        sampleWide(source, channels, positions, count, out, outPixelStep);
    else
        samplePlain(source, channels, positions, 0, count, out, outPixelStep);
}

// A position of (10.25, 4) takes columns 10 and 11 with wx = 0.75, and row 4 twice with wy = 1, so
// the result is 0.75 of s00 plus 0.25 of s01.
void LensWarpSampler::samplePlain(const Source& source, int channels, const std::pair<float, float>* positions,
                                  int begin, int count, uint16_t* out, int64_t outPixelStep)
{
    for (int i = begin; i < count; ++i) {
        // right and bottom lie one past the last pixel; with the position held to right - 1, its
        // ceiling stays inside too.
        const float sx = clampedPosition(positions[i].first, source.left, source.right - 1);
        const float sy = clampedPosition(positions[i].second, source.top, source.bottom - 1);
        const int x0 = int(std::floor(sx)), x1 = int(std::ceil(sx));
        const int y0 = int(std::floor(sy)), y1 = int(std::ceil(sy));
        const float wx = x0 == x1 ? 1.0f : float(x1) - sx;
        const float wy = y0 == y1 ? 1.0f : float(y1) - sy;
        // base is the sample at (left, top), so both are taken off first; widening before the
        // product keeps it from overflowing an int.
        const uint16_t* s00 =
            source.base + (int64_t(y0) - source.top) * source.rowStep + (int64_t(x0) - source.left) * source.pixelStep;
        const uint16_t* s01 = s00 + (int64_t(x1) - x0) * source.pixelStep;
        const uint16_t* s10 = s00 + (int64_t(y1) - y0) * source.rowStep;
        const uint16_t* s11 = s10 + (int64_t(x1) - x0) * source.pixelStep;
        uint16_t* target = out + int64_t(i) * outPixelStep;
        for (int c = 0; c < channels; ++c) {
            const float v = float(s00[c]) * wx * wy + float(s01[c]) * (1 - wx) * wy + float(s10[c]) * wx * (1 - wy) +
                            float(s11[c]) * (1 - wx) * (1 - wy);
            target[c] = storedSample(v);
        }
    }
}

// Eight pixels at a time, every channel from the same neighbours. A gather
// reads the 32 bits holding a sample and its neighbour inside the pixel.
__attribute__((target("avx2"))) void LensWarpSampler::sampleWide(const Source& source, int channels,
                                                                  const std::pair<float, float>* positions,
                                                                  int count, uint16_t* out, int64_t outPixelStep)
{
    const int* words = reinterpret_cast<const int*>(source.base);
    const __m256i pairs = _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14);
    const __m256 one = _mm256_set1_ps(1.0f), half = _mm256_set1_ps(0.5f);
    const __m256 zero = _mm256_setzero_ps(), top = _mm256_set1_ps(65535.0f);
    const __m256 lowX = _mm256_set1_ps(float(source.left)), highX = _mm256_set1_ps(float(source.right - 1));
    const __m256 lowY = _mm256_set1_ps(float(source.top)), highY = _mm256_set1_ps(float(source.bottom - 1));
    const __m256i left = _mm256_set1_epi32(source.left), upper = _mm256_set1_epi32(source.top);
    const __m256i pixelStep = _mm256_set1_epi32(int(source.pixelStep));
    const __m256i rowStep = _mm256_set1_epi32(int(source.rowStep));
    alignas(32) int samples[4][8];
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        const float* p = &positions[i].first;
        // Reads each pair as two floats side by side: even indices from p give first, and the same
        // indices from p + 1 give second.
        const __m256 px = _mm256_i32gather_ps(p, pairs, 4);
        const __m256 py = _mm256_i32gather_ps(p + 1, pairs, 4);
        // The comparison is false for NaN, so that lane takes lowX, as in clampedPosition.
        const __m256 sx = _mm256_min_ps(_mm256_blendv_ps(lowX, px, _mm256_cmp_ps(px, lowX, _CMP_GT_OQ)), highX);
        const __m256 sy = _mm256_min_ps(_mm256_blendv_ps(lowY, py, _mm256_cmp_ps(py, lowY, _CMP_GT_OQ)), highY);
        const __m256 fx0 = _mm256_floor_ps(sx), fx1 = _mm256_ceil_ps(sx);
        const __m256 fy0 = _mm256_floor_ps(sy), fy1 = _mm256_ceil_ps(sy);
        const __m256 wx = _mm256_blendv_ps(_mm256_sub_ps(fx1, sx), one, _mm256_cmp_ps(fx0, fx1, _CMP_EQ_OQ));
        const __m256 wy = _mm256_blendv_ps(_mm256_sub_ps(fy1, sy), one, _mm256_cmp_ps(fy0, fy1, _CMP_EQ_OQ));
        const __m256 vx = _mm256_sub_ps(one, wx), vy = _mm256_sub_ps(one, wy);
        const __m256i x0 = _mm256_cvttps_epi32(fx0), x1 = _mm256_cvttps_epi32(fx1);
        const __m256i y0 = _mm256_cvttps_epi32(fy0), y1 = _mm256_cvttps_epi32(fy1);
        const __m256i s00 = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(y0, upper), rowStep),
                                             _mm256_mullo_epi32(_mm256_sub_epi32(x0, left), pixelStep));
        const __m256i across = _mm256_mullo_epi32(_mm256_sub_epi32(x1, x0), pixelStep);
        const __m256i down = _mm256_mullo_epi32(_mm256_sub_epi32(y1, y0), rowStep);
        const __m256i s01 = _mm256_add_epi32(s00, across);
        const __m256i s10 = _mm256_add_epi32(s00, down);
        const __m256i s11 = _mm256_add_epi32(s10, across);
        for (int c = 0; c < channels; ++c) {
            const bool low = c == 0;
            // Channel 0 is the low half of the word starting on it; a later channel is the high
            // half of the word starting one sample earlier. With three channels the words start at
            // samples 0, 0 and 1, so none reaches beyond the pixel's last channel.
            const __m256i start = _mm256_set1_epi32(low ? 0 : c - 1);
            const __m256 n00 = wordSample(words, _mm256_add_epi32(s00, start), low);
            const __m256 n01 = wordSample(words, _mm256_add_epi32(s01, start), low);
            const __m256 n10 = wordSample(words, _mm256_add_epi32(s10, start), low);
            const __m256 n11 = wordSample(words, _mm256_add_epi32(s11, start), low);
            // The plain form's order: ((a + b) + c) + d, each weight applied in turn.
            __m256 v = _mm256_add_ps(_mm256_mul_ps(_mm256_mul_ps(n00, wx), wy), _mm256_mul_ps(_mm256_mul_ps(n01, vx), wy));
            v = _mm256_add_ps(v, _mm256_mul_ps(_mm256_mul_ps(n10, wx), vy));
            v = _mm256_add_ps(v, _mm256_mul_ps(_mm256_mul_ps(n11, vx), vy));
            const __m256 held = _mm256_min_ps(_mm256_max_ps(v, zero), top);
            _mm256_store_si256(reinterpret_cast<__m256i*>(samples[c]),
                               _mm256_cvttps_epi32(_mm256_floor_ps(_mm256_add_ps(held, half))));
        }
        uint16_t* target = out + int64_t(i) * outPixelStep;
        // The results lie channel by channel and go out pixel by pixel, as AVX2 has no scatter
        // store. When outPixelStep exceeds channels, the samples between pixels stay untouched.
        for (int k = 0; k < 8; ++k, target += outPixelStep)
            for (int c = 0; c < channels; ++c)
                target[c] = uint16_t(samples[c][k]);
    }
    samplePlain(source, channels, positions, i, count, out, outPixelStep);
}
