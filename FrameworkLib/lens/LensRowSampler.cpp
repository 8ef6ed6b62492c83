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

// One pixel's value as both forms give it.
float plainValue(const LensRowSampler::Source& source, int channel, float x, float y, const float* gain,
                 float maximum)
{
    const float sx = x - source.left;
    const float sy = y - source.top;
    // Tested as floats, so NaN and far positions never reach the integer
    // conversion.
    if (!((sx >= 0) & (sx < source.spanX) & (sy >= 0) & (sy < source.spanY)))
        return maximum;
    const int x0 = int(sx);
    const int y0 = int(sy);
    const float fx = sx - float(x0), fy = sy - float(y0);
    const uint16_t* s0 = source.base + channel + int64_t(y0) * source.rowStep + int64_t(x0) * source.pixelStep;
    const uint16_t* s1 = s0 + source.rowStep;
    const float top0 = float(s0[0]) * (1 - fx) + float(s0[source.pixelStep]) * fx;
    const float top1 = float(s1[0]) * (1 - fx) + float(s1[source.pixelStep]) * fx;
    const float value = top0 * (1 - fy) + top1 * fy;
    return gain ? std::min(maximum, value * *gain) : value;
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
    for (int i = begin; i < count; ++i)
        values[i] = plainValue(source, channel, xs[i], ys[i], gains ? gains + i : nullptr, maximum);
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

namespace
{
// What the three-channel wide form needs of its source, in lanes.
struct WideSource {
    const uint16_t* base;
    int64_t rowStep;
    __m256 left, top, spanX, spanY, most;
    __m256i rows, lastRead, samples;
};

// Where eight positions fall: their fractions and which lanes lie inside
// the source.
struct Places {
    __m256 inside, fx, fy;
};

// Eight pixels' cells: the six samples of the pixel a position falls in and
// of the one after it (sample s of the first, s - 3 of the second), the top
// row's in the low half of each word vector and the row below's in the high
// half.
struct Cells {
    __m256i words[6];
};

// Places eight positions and gives, for those inside, the offset of the
// first sample of their cell (outside lanes get the first cell).
__attribute__((target("avx2"), always_inline)) inline __m256i placeCells(const WideSource& from, const float* xs,
                                                                          const float* ys, Places& cells)
{
    const __m256 zero = _mm256_setzero_ps();
    const __m256 sx = _mm256_sub_ps(_mm256_loadu_ps(xs), from.left);
    const __m256 sy = _mm256_sub_ps(_mm256_loadu_ps(ys), from.top);
    cells.inside = _mm256_and_ps(
        _mm256_and_ps(_mm256_cmp_ps(sx, zero, _CMP_GE_OQ), _mm256_cmp_ps(sx, from.spanX, _CMP_LT_OQ)),
        _mm256_and_ps(_mm256_cmp_ps(sy, zero, _CMP_GE_OQ), _mm256_cmp_ps(sy, from.spanY, _CMP_LT_OQ)));
    const __m256i x0 = _mm256_cvttps_epi32(sx), y0 = _mm256_cvttps_epi32(sy);
    cells.fx = _mm256_sub_ps(sx, _mm256_cvtepi32_ps(x0));
    cells.fy = _mm256_sub_ps(sy, _mm256_cvtepi32_ps(y0));
    return _mm256_and_si256(
        _mm256_add_epi32(_mm256_mullo_epi32(y0, from.rows), _mm256_add_epi32(x0, _mm256_add_epi32(x0, x0))),
        _mm256_castps_si256(cells.inside));
}

// Sixteen bytes from a cell's first sample: top row in the low half, the
// row below in the high half.
__attribute__((target("avx2"), always_inline)) inline __m256i cellRows(const uint16_t* cell, int64_t rowStep)
{
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cell))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i*>(cell + rowStep)), 1);
}

// Reads the cells at eight offsets with one 16-byte load per pixel and row,
// which ends two samples past the cell's second pixel; false when a load
// would leave the buffer (those pixels are then left to the plain form).
__attribute__((target("avx2"), always_inline)) inline bool loadCells(const WideSource& from, __m256i at,
                                                                      Cells& cells)
{
    if (_mm256_movemask_epi8(_mm256_cmpgt_epi32(_mm256_add_epi32(at, from.lastRead), from.samples)) != 0)
        return false;
    alignas(32) int offsets[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), at);
    // Eight pixels of eight samples turned into samples of eight pixels
    // (the first six of them), in each half apart.
    const uint16_t* base = from.base;
    const int64_t rows = from.rowStep;
    const __m256i p0 = cellRows(base + offsets[0], rows), p1 = cellRows(base + offsets[1], rows);
    const __m256i p2 = cellRows(base + offsets[2], rows), p3 = cellRows(base + offsets[3], rows);
    const __m256i p4 = cellRows(base + offsets[4], rows), p5 = cellRows(base + offsets[5], rows);
    const __m256i p6 = cellRows(base + offsets[6], rows), p7 = cellRows(base + offsets[7], rows);
    const __m256i l01 = _mm256_unpacklo_epi16(p0, p1), l23 = _mm256_unpacklo_epi16(p2, p3);
    const __m256i l45 = _mm256_unpacklo_epi16(p4, p5), l67 = _mm256_unpacklo_epi16(p6, p7);
    const __m256i h01 = _mm256_unpackhi_epi16(p0, p1), h23 = _mm256_unpackhi_epi16(p2, p3);
    const __m256i h45 = _mm256_unpackhi_epi16(p4, p5), h67 = _mm256_unpackhi_epi16(p6, p7);
    const __m256i w01a = _mm256_unpacklo_epi32(l01, l23), w01b = _mm256_unpacklo_epi32(l45, l67);
    const __m256i w23a = _mm256_unpackhi_epi32(l01, l23), w23b = _mm256_unpackhi_epi32(l45, l67);
    const __m256i w45a = _mm256_unpacklo_epi32(h01, h23), w45b = _mm256_unpacklo_epi32(h45, h67);
    cells.words[0] = _mm256_unpacklo_epi64(w01a, w01b);
    cells.words[1] = _mm256_unpackhi_epi64(w01a, w01b);
    cells.words[2] = _mm256_unpacklo_epi64(w23a, w23b);
    cells.words[3] = _mm256_unpackhi_epi64(w23a, w23b);
    cells.words[4] = _mm256_unpacklo_epi64(w45a, w45b);
    cells.words[5] = _mm256_unpackhi_epi64(w45a, w45b);
    return true;
}

__attribute__((target("avx2"), always_inline)) inline __m256 topHalf(__m256i words)
{
    return _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm256_castsi256_si128(words)));
}

__attribute__((target("avx2"), always_inline)) inline __m256 bottomHalf(__m256i words)
{
    return _mm256_cvtepi32_ps(_mm256_cvtepu16_epi32(_mm256_extracti128_si256(words, 1)));
}

// The four neighbours of eight lanes blended, operation for operation as
// the plain form.
__attribute__((target("avx2"), always_inline)) inline __m256 blended(const WideSource& from, const Places& cells,
                                                                      __m256 n00, __m256 n01, __m256 n10,
                                                                      __m256 n11, const float* gains)
{
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 gx = _mm256_sub_ps(one, cells.fx);
    const __m256 top0 = _mm256_add_ps(_mm256_mul_ps(n00, gx), _mm256_mul_ps(n01, cells.fx));
    const __m256 top1 = _mm256_add_ps(_mm256_mul_ps(n10, gx), _mm256_mul_ps(n11, cells.fx));
    __m256 value = _mm256_add_ps(_mm256_mul_ps(top0, _mm256_sub_ps(one, cells.fy)), _mm256_mul_ps(top1, cells.fy));
    if (gains)
        value = _mm256_min_ps(_mm256_mul_ps(value, _mm256_loadu_ps(gains)), from.most);
    return _mm256_blendv_ps(from.most, value, cells.inside);
}

// Channel c of eight loaded cells.
__attribute__((target("avx2"), always_inline)) inline __m256 channelValues(const WideSource& from,
                                                                            const Places& places,
                                                                            const Cells& cells, int c,
                                                                            const float* gains)
{
    return blended(from, places, topHalf(cells.words[c]), topHalf(cells.words[c + 3]), bottomHalf(cells.words[c]),
                   bottomHalf(cells.words[c + 3]), gains);
}

// Two lanes' 64 bits from their cells' first samples.
__attribute__((target("avx2"), always_inline)) inline __m128i twoLanes(const uint16_t* base, const int* offsets)
{
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + offsets[0])),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(base + offsets[1])));
}

// The first and fourth of the four samples from base + offsets[i] for
// eight lanes: a channel of the cell's pixel and of the next one.
__attribute__((target("avx2"), always_inline)) inline void rowNeighbours(const uint16_t* base, const int* offsets,
                                                                          __m256& near, __m256& far)
{
    // Low 32 bits of each lane's word, then high 32 bits, in lane order.
    const __m256i split = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    const __m256i first = _mm256_permutevar8x32_epi32(
        _mm256_inserti128_si256(_mm256_castsi128_si256(twoLanes(base, offsets)), twoLanes(base, offsets + 2), 1),
        split);
    const __m256i second = _mm256_permutevar8x32_epi32(
        _mm256_inserti128_si256(_mm256_castsi128_si256(twoLanes(base, offsets + 4)), twoLanes(base, offsets + 6),
                                1),
        split);
    const __m256i lows = _mm256_permute2x128_si256(first, second, 0x20);
    const __m256i highs = _mm256_permute2x128_si256(first, second, 0x31);
    near = _mm256_cvtepi32_ps(_mm256_and_si256(lows, _mm256_set1_epi32(0xffff)));
    far = _mm256_cvtepi32_ps(_mm256_srli_epi32(highs, 16));
}

// Channel c of eight placed cells, one 64-bit load a pixel and row: the
// four samples from the channel's own end with the same channel of the next
// pixel, so nothing beyond the cell is read (outside lanes read the first
// cell, which the buffer always holds).
__attribute__((target("avx2"), always_inline)) inline __m256 ownValues(const WideSource& from, const Places& cells,
                                                                        __m256i at, int c, const float* gains)
{
    alignas(32) int offsets[8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(offsets), at);
    __m256 n00, n01, n10, n11;
    rowNeighbours(from.base + c, offsets, n00, n01);
    rowNeighbours(from.base + c + from.rowStep, offsets, n10, n11);
    return blended(from, cells, n00, n01, n10, n11, gains);
}

// Eight values rounded half up to samples (they are never negative).
__attribute__((target("avx2"), always_inline)) inline __m128i roundedSamples(__m256 values)
{
    const __m256i words = _mm256_cvttps_epi32(_mm256_add_ps(values, _mm256_set1_ps(0.5f)));
    return _mm_packus_epi32(_mm256_castsi256_si128(words), _mm256_extracti128_si256(words, 1));
}

// Eight pixels of three channels stored interleaved: 24 samples.
__attribute__((target("avx2"), always_inline)) inline void storeInterleaved(__m256 red, __m256 green, __m256 blue,
                                                                             uint16_t* out)
{
    // Where each of the 24 samples comes from: byte pairs of one channel's
    // eight values (-1: none).
    const __m128i r0 = _mm_setr_epi8(0, 1, -1, -1, -1, -1, 2, 3, -1, -1, -1, -1, 4, 5, -1, -1);
    const __m128i g0 = _mm_setr_epi8(-1, -1, 0, 1, -1, -1, -1, -1, 2, 3, -1, -1, -1, -1, 4, 5);
    const __m128i b0 = _mm_setr_epi8(-1, -1, -1, -1, 0, 1, -1, -1, -1, -1, 2, 3, -1, -1, -1, -1);
    const __m128i r1 = _mm_setr_epi8(-1, -1, 6, 7, -1, -1, -1, -1, 8, 9, -1, -1, -1, -1, 10, 11);
    const __m128i g1 = _mm_setr_epi8(-1, -1, -1, -1, 6, 7, -1, -1, -1, -1, 8, 9, -1, -1, -1, -1);
    const __m128i b1 = _mm_setr_epi8(4, 5, -1, -1, -1, -1, 6, 7, -1, -1, -1, -1, 8, 9, -1, -1);
    const __m128i r2 = _mm_setr_epi8(-1, -1, -1, -1, 12, 13, -1, -1, -1, -1, 14, 15, -1, -1, -1, -1);
    const __m128i g2 = _mm_setr_epi8(10, 11, -1, -1, -1, -1, 12, 13, -1, -1, -1, -1, 14, 15, -1, -1);
    const __m128i b2 = _mm_setr_epi8(-1, -1, 10, 11, -1, -1, -1, -1, 12, 13, -1, -1, -1, -1, 14, 15);
    const __m128i r = roundedSamples(red), g = roundedSamples(green), b = roundedSamples(blue);
    __m128i* target = reinterpret_cast<__m128i*>(out);
    _mm_storeu_si128(target, _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(r, r0), _mm_shuffle_epi8(g, g0)),
                                          _mm_shuffle_epi8(b, b0)));
    _mm_storeu_si128(target + 1, _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(r, r1), _mm_shuffle_epi8(g, g1)),
                                              _mm_shuffle_epi8(b, b1)));
    _mm_storeu_si128(target + 2, _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(r, r2), _mm_shuffle_epi8(g, g2)),
                                              _mm_shuffle_epi8(b, b2)));
}
}  // namespace

void LensRowSampler::sampleThree(const Source& source, const float* const xs[3], const float* const ys[3],
                                 int count, const float* gains, float maximum, uint16_t* out)
{
    if (__builtin_cpu_supports("avx2") && source.pixelStep == 3 && wideFormFits(source) &&
        source.samples >= source.rowStep + 8)
        sampleThreeWide(source, xs, ys, count, gains, maximum, out);
    else
        sampleThreePlain(source, xs, ys, 0, count, gains, maximum, out);
}

void LensRowSampler::sampleThreePlain(const Source& source, const float* const xs[3], const float* const ys[3],
                                      int begin, int count, const float* gains, float maximum, uint16_t* out)
{
    for (int i = begin; i < count; ++i)
        for (int c = 0; c < 3; ++c) {
            const float value = plainValue(source, c, xs[c][i], ys[c][i], gains ? gains + i : nullptr, maximum);
            out[3 * i + c] = uint16_t(value + 0.5f);
        }
}

__attribute__((target("avx2"))) void LensRowSampler::sampleThreeWide(const Source& source,
                                                                      const float* const xs[3],
                                                                      const float* const ys[3], int count,
                                                                      const float* gains, float maximum,
                                                                      uint16_t* out)
{
    WideSource from;
    from.base = source.base;
    from.rowStep = source.rowStep;
    from.left = _mm256_set1_ps(source.left);
    from.top = _mm256_set1_ps(source.top);
    from.spanX = _mm256_set1_ps(source.spanX);
    from.spanY = _mm256_set1_ps(source.spanY);
    from.most = _mm256_set1_ps(maximum);
    from.rows = _mm256_set1_epi32(int(source.rowStep));
    from.lastRead = _mm256_set1_epi32(int(source.rowStep) + 8);
    from.samples = _mm256_set1_epi32(int(source.samples));
    const bool shared = xs[0] == xs[1] && xs[1] == xs[2] && ys[0] == ys[1] && ys[1] == ys[2];
    // Groups are taken in the order in which the source rows they read go
    // up: right to left where the positions fall down the image along the
    // row. Walking down them costs a quarter more time (measured).
    const int groups = count / 8;
    const bool backwards = groups > 1 && ys[1][0] < ys[1][8 * groups - 1];
    // A row's last few pixels come with the seven or fewer before them as
    // one more group: those are worked out again to the same values.
    const bool overlap = groups > 0 && count % 8 != 0;
    for (int n = 0; n < groups + (overlap ? 1 : 0); ++n) {
        const int i = n == groups ? count - 8 : 8 * (backwards ? groups - 1 - n : n);
        const float* g = gains ? gains + i : nullptr;
        // The colour fringes move red and blue by a fraction of a pixel:
        // where all eight stay in green's cells those serve them too; where
        // neither does, each channel reads only its own samples.
        Places places[3];
        __m256i at[3];
        __m256 value[3];
        at[1] = placeCells(from, xs[1] + i, ys[1] + i, places[1]);
        if (shared) {
            Cells cells;
            if (!loadCells(from, at[1], cells)) {
                sampleThreePlain(source, xs, ys, i, i + 8, gains, maximum, out);
                continue;
            }
            for (int c = 0; c < 3; ++c)
                value[c] = channelValues(from, places[1], cells, c, g);
            storeInterleaved(value[0], value[1], value[2], out + 3 * i);
            continue;
        }
        bool inGreens[3] = {true, true, true};
        for (const int c : {0, 2}) {
            at[c] = placeCells(from, xs[c] + i, ys[c] + i, places[c]);
            inGreens[c] = _mm256_movemask_epi8(_mm256_cmpeq_epi32(at[c], at[1])) == -1 &&
                          _mm256_movemask_ps(_mm256_xor_ps(places[c].inside, places[1].inside)) == 0;
        }
        if (inGreens[0] || inGreens[2]) {
            Cells cells;
            if (!loadCells(from, at[1], cells)) {
                sampleThreePlain(source, xs, ys, i, i + 8, gains, maximum, out);
                continue;
            }
            for (int c = 0; c < 3; ++c)
                value[c] = inGreens[c] ? channelValues(from, places[c], cells, c, g)
                                       : ownValues(from, places[c], at[c], c, g);
        } else {
            for (int c = 0; c < 3; ++c)
                value[c] = ownValues(from, places[c], at[c], c, g);
        }
        storeInterleaved(value[0], value[1], value[2], out + 3 * i);
    }
    if (!overlap)
        sampleThreePlain(source, xs, ys, 8 * groups, count, gains, maximum, out);
}
