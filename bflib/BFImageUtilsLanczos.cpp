/*
 * Resamples images with separable Lanczos kernels, one pass along rows and one along columns. A
 * scale and two centres turn each destination index into a source position; that position gives a
 * window anchor and a row of normalized weights taken from a lookup table. ScaleLanczosAdapt
 * drives the work: it builds both weight tables, filters source rows horizontally into a ring of
 * float rows, combines those rows vertically, then rounds and clamps the result into the
 * destination type. Weights and anchors are computed separately, so both must come from the same
 * position functions with the same arguments. The row and column filters exist as scalar, SSE2 and
 * AVX code that adds taps in the same order, so the path chosen does not change the result.
 */
#include "BFImageUtilsLanczos.h"

#include <immintrin.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "BFMath.h"

namespace BFImageUtils
{

namespace
{

int Clamp(int v, int lo, int hi)
{
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

// When reducing, the window grows with the scale and is rounded up to an even count, so that it
// has the same number of taps on both sides. With 3 lobes and scale 2.5 the product is 4 * 2.5 =
// 10 taps; with scale 1.1 it is 4.4, raised to 5 and then to 6.
int NumberOfTaps(int lobes, float scale, int size)
{
    if (!(scale >= 1.0f))  // enlarging (a NaN scale is treated alike)
        return 4;
    float const product = static_cast<float>(2 * lobes - 2) * scale;
    int taps = TruncToIntSafe(std::ceil(product));
    taps += taps % 2;
    // Caps the window at the largest even count that fits the source: size 10 gives 9 + 1 = 10,
    // size 9 gives 8 + 0 = 8. Size 1 gives 0 taps, which the kernel code treats as nearest pixel.
    // The enlarging case returns before this cap, so its 4 taps can exceed a tiny source.
    if (taps > size)
        taps = size - 1 + ((size - 1) % 2);
    // An empty source would otherwise yield -1 + -1 = -2 here.
    return std::max(taps, 0);
}

// Samples a * sin(pi x) * sin(pi x / a) / (pi x)^2 for x from 0 towards a, with entry i standing
// for x = a * i / 8191. Only the positive half is stored, because the kernel is symmetric and
// lookups use the absolute distance. The caller shares ownership of a freshly built table.
std::shared_ptr<float[]> GetLanczosLUT(int a)
{
    constexpr double kPi = 3.141592654;
    constexpr double kPiSquared = kPi * kPi;
    std::shared_ptr<float[]> table(new float[kLanczosLUTSize]);
    float* t = table.get();
    // The formula is 0 / 0 at x = 0, so its limit is written directly and the loop starts at 1.
    t[0] = 1.0f;
    for (int i = 1; i < kLanczosLUTSize - 1; ++i)
    {
        // The detour through float rounds x to single precision before the sines are taken;
        // dropping it would change table values in their last bits.
        double const x = static_cast<double>(static_cast<float>(static_cast<double>(a * i) / 8191.0));
        double const v = std::sin(kPi * x) * a * std::sin(kPi * x / a) / (x * kPiSquared * x);
        t[i] = static_cast<float>(v);
    }
    // The outer end is set to exactly zero, because the sines with a rounded pi would leave a tiny
    // remainder there.
    t[kLanczosLUTSize - 1] = 0.0f;
    return table;
}

float const* SharedLanczosLUT()
{
    // Built once, on the first call; initialization of a local static is thread-safe in C++. The
    // returned pointer is not owned by the caller and must not be freed.
    static std::shared_ptr<float[]> const table = GetLanczosLUT(_numberOfLobes);
    return table.get();
}

// Maps a destination column to its source position, with pixel centres on whole numbers. Reducing
// 8 columns to 4 has scale 2, centres 1.5 and 3.5, so column 0 lands on 0 - 3 + 3.5 = 0.5, midway
// between source pixels 0 and 1.
float LanczosColumnPosition(int x, float scale, float dstCentre, float srcCentre)
{
    float const a = static_cast<float>(x) * scale;
    float const b = -(dstCentre * scale);
    // The order of operations differs from the row version, and in single precision the two can
    // round differently. Code that needs a column position has to go through this function, or its
    // window can end up one pixel away from its weights.
    return (a + b) + srcCentre;
}

float LanczosRowPosition(int y, float scale, float dstCentre, float srcCentre)
{
    return (static_cast<float>(y) - dstCentre) * scale + srcCentre;
}

float LanczosFirstColumnPosition(int x0, float scale, float dstCentre, float srcCentre)
{
    return LanczosColumnPosition(x0, scale, dstCentre, srcCentre);
}

float LanczosFirstRowPosition(int y0, float scale, float dstCentre, float srcCentre)
{
    return LanczosRowPosition(y0, scale, dstCentre, srcCentre);
}

// Each position is computed from its own index and not by adding the scale repeatedly. Rounding
// errors therefore do not accumulate, and a column gets the same position whichever x0 the run
// starts from.
void LanczosColumnPositions(int x0, int count, float scale, float dstCentre, float srcCentre, float* positions)
{
    for (int i = 0; i < count; ++i)
        positions[i] = LanczosColumnPosition(x0 + i, scale, dstCentre, srcCentre);
}

void LanczosRowPositions(int y0, int count, float scale, float dstCentre, float srcCentre, float* positions)
{
    for (int i = 0; i < count; ++i)
        positions[i] = LanczosRowPosition(y0 + i, scale, dstCentre, srcCentre);
}

// Returns the first source pixel of the window around p, shifted so that the window stays inside
// [lo, hi). For p = 5.3 and 4 taps it is ceil(3.3) = 4, covering pixels 4 to 7; with hi = 6 it is
// pulled back to 2. A source narrower than the window is read from lo.
int LanczosWindowAnchor(float p, int taps, int lo, int hi)
{
    if (taps < 2)  // a single weight: the nearest pixel
        return Clamp(TruncToIntSafe(std::floor(p + 0.5f)), lo, std::max(lo, hi - 1));
    if (hi - lo < taps)
        return lo;
    int const t = TruncToIntSafe(std::ceil(p - static_cast<float>(taps / 2)));
    if (t < lo)
        return lo;
    return std::min(t, hi - taps);
}

namespace
{

// The kernel of one position into w (max(taps, 1) entries); returns its anchor.
int BuildLanczosKernel(float p, int taps, int lo, int hi, float const* lut, float* w)
{
    int const size = hi - lo;
    // The weights are accumulated with += below, so the entries must start at zero. Even with 0
    // taps one entry is written, hence the table width of at least 1.
    std::fill(w, w + std::max(taps, 1), 0.0f);
    int const a = LanczosWindowAnchor(p, taps, lo, hi);
    if (size <= 0)
        return a;  // nothing to read; the callers never scale an empty source
    if (taps < 2)
    {
        // No window to speak of (a one-pixel source while reducing): the
        // nearest pixel, which the clamped anchor already is.
        w[0] = 1.0f;
        return a;
    }

    int const h = taps / 2;
    float const fh = static_cast<float>(h);
    // This start is deliberately not clamped, unlike the anchor. Distances are measured from the
    // true tap positions, and only afterwards are taps beyond an edge folded back into the window.
    int const t = TruncToIntSafe(std::ceil(p - fh));
    // With 4 taps on a 3-pixel source the last usable entry is 2, so w[3] stays zero.
    // ScaleLanczosAdapt relies on this when it reads only min(taps, size) entries.
    int const last = std::min(taps, size) - 1;  // windows wider than the source fold inside
    for (int q = t; q < t + taps; ++q)
    {
        float const d = std::fabs(p - static_cast<float>(q));
        // A tap exactly half a window away, as happens for whole-numbered p, has no weight. The
        // negated comparison also skips a NaN distance, and d < fh keeps the index below from
        // exceeding 8191.
        if (!(d < fh))
            continue;
        // Stretches the table over half the window, so wider windows use the same curve spread
        // over more pixels. With 4 taps, fh is 2 and a distance of 0.5 gives floor(2047.75 + 0.5)
        // = 2048, a quarter of the way through the table.
        int const index = static_cast<int>(std::floor((d * 8191.0f) / fh + 0.5f));
        int pos;
        // With lo = 0, tap -1 reads pixel 1; with hi = 10, tap 10 reads pixel 9. The two edges
        // reflect differently, so flipping an image and scaling it need not equal scaling and then
        // flipping.
        if (q < lo)
            pos = 2 * lo - q;  // mirrored about the edge pixel, which is not repeated
        else if (q < hi)
            pos = q;
        else
            pos = 2 * hi - 1 - q;  // mirrored with the edge pixel repeated
        // Taps beyond one reflection, or outside a window that misses the
        // interval, stay on the nearest pixel the window reads.
        pos = Clamp(pos, lo, hi - 1);
        // Several taps can land on one pixel, so their weights add up. For p = 0.5, 4 taps and lo
        // = 0 the taps are -1 to 2 and the anchor is 0: tap -1 folds onto pixel 1, which collects
        // the weights for distances 0.5 and 1.5, and w[3] stays zero.
        w[Clamp(pos - a, 0, last)] += lut[index];
    }

    float sum = w[0];
    for (int k = 1; k < taps; ++k)
        sum += w[k];
    if (!(sum != 0.0f) || !std::isfinite(sum))
    {
        // Only reachable with non-finite positions: keep one weight.
        std::fill(w, w + taps, 0.0f);
        w[0] = 1.0f;
        return a;
    }
    // Dividing by the sum makes the weights add up to 1 apart from rounding, so flat areas keep
    // their brightness whatever the position or the folding at an edge.
    for (int k = 0; k < taps; ++k)
        w[k] = w[k] / sum;
    return a;
}

}  // namespace

// Writes one kernel per position, each starting rowStride floats after the previous one and
// filling max(taps, 1) entries. Further entries of a wider table row are left untouched. Pass null
// for anchors when only the weights are wanted.
void BuildLanczosAxisKernels(float const* positions, int count, int taps, int lo, int hi, float const* lut,
                             float* weights, int64_t rowStride, int* anchors)
{
    for (int i = 0; i < count; ++i)
    {
        int const a = BuildLanczosKernel(positions[i], taps, lo, hi, lut, weights + i * rowStride);
        if (anchors)
            anchors[i] = a;
    }
}

namespace
{

// Tied to the switch in LanczosFilterRows, whose default case filters exactly four rows, and to
// the pending arrays in ScaleLanczosAdapt. Raising it alone would leave rows of a larger batch
// unfiltered.
constexpr int kMaxBatch = 4;

// Reads and writes only the samples of its own window and pixel, which makes it the fallback
// wherever a four-lane load or store would overrun a row. It needs at least one tap, and adds taps
// in the same order as the vector code.
void FilterPixelScalar(float const* s, float const* w, int taps, int channels, float* out)
{
    for (int c = 0; c < channels; ++c)
    {
        float acc = w[0] * s[c];
        for (int k = 1; k < taps; ++k)
            acc = acc + w[k] * s[k * channels + c];
        out[c] = acc;
    }
}

// Four samples from offset of each of Rows rows, filtered with one weight per
// tap; the weights are broadcast once for all rows.
template <int Rows>
inline void FilterVectorRows(float const* const* rows, int64_t offset, float const* w, int taps, int channels,
                             float* const* outs, int64_t outOffset)
{
    __m128 acc[Rows];
    __m128 const w0 = _mm_set1_ps(w[0]);
#pragma GCC unroll 4
    for (int j = 0; j < Rows; ++j)
        acc[j] = _mm_mul_ps(w0, _mm_loadu_ps(rows[j] + offset));
    for (int k = 1; k < taps; ++k)
    {
        __m128 const wk = _mm_set1_ps(w[k]);
        // Taps are one pixel apart, not one register apart. With 3 channels tap k loads from
        // offset + 3k, and the fourth lane holds a sample of the neighbouring pixel, whose result
        // is discarded later.
        int64_t const o = offset + static_cast<int64_t>(k) * channels;
#pragma GCC unroll 4
        for (int j = 0; j < Rows; ++j)
            acc[j] = _mm_add_ps(acc[j], _mm_mul_ps(wk, _mm_loadu_ps(rows[j] + o)));
    }
#pragma GCC unroll 4
    for (int j = 0; j < Rows; ++j)
        _mm_storeu_ps(outs[j] + outOffset, acc[j]);
}

// Two pixels at once: twice the independent sums in flight.
template <int Rows>
inline void FilterVectorRowsPair(float const* const* rows, int64_t offsetA, int64_t offsetB, float const* wa,
                                 float const* wb, int taps, int channels, float* const* outs, int64_t outOffset)
{
    // The two pixels have separate windows and weights, so every tap broadcasts one weight for
    // each. They share only the tap count and the rows.
    __m128 a[Rows];
    __m128 b[Rows];
    __m128 const wa0 = _mm_set1_ps(wa[0]);
    __m128 const wb0 = _mm_set1_ps(wb[0]);
#pragma GCC unroll 4
    for (int j = 0; j < Rows; ++j)
    {
        a[j] = _mm_mul_ps(wa0, _mm_loadu_ps(rows[j] + offsetA));
        b[j] = _mm_mul_ps(wb0, _mm_loadu_ps(rows[j] + offsetB));
    }
    for (int k = 1; k < taps; ++k)
    {
        __m128 const wak = _mm_set1_ps(wa[k]);
        __m128 const wbk = _mm_set1_ps(wb[k]);
        int64_t const oa = offsetA + static_cast<int64_t>(k) * channels;
        int64_t const ob = offsetB + static_cast<int64_t>(k) * channels;
#pragma GCC unroll 4
        for (int j = 0; j < Rows; ++j)
        {
            a[j] = _mm_add_ps(a[j], _mm_mul_ps(wak, _mm_loadu_ps(rows[j] + oa)));
            b[j] = _mm_add_ps(b[j], _mm_mul_ps(wbk, _mm_loadu_ps(rows[j] + ob)));
        }
    }
    // The first pixel's spilled lanes are overwritten by the second.
#pragma GCC unroll 4
    for (int j = 0; j < Rows; ++j)
    {
        _mm_storeu_ps(outs[j] + outOffset, a[j]);
        _mm_storeu_ps(outs[j] + outOffset + channels, b[j]);
    }
}

// Filters count output pixels from left to right and picks, for each, a pair of pixels, whole
// vectors or the scalar fallback. The left-to-right order matters: for channel counts that are not
// multiples of 4, a vector store also writes into the next pixel, which must then be overwritten
// with its real value.
template <int Rows>
void FilterRowsInterleaved(float const* const* rows, int64_t rowLength, int channels, int const* starts,
                           float const* kernels, int64_t kernelStride, int taps, int count, float* const* outs)
{
    // Vectors per pixel, rounded up: 3 channels take 1 and 6 channels take 2. For 3 channels and 6
    // taps the reach below is 5 * 3 + 4 = 19 samples, one more than the 18 of the window itself.
    int const vectors = (channels + 3) / 4;
    bool const partial = channels % 4 != 0;
    // Vector loads read up to 4 * vectors samples from the last tap's pixel.
    int64_t const reach = static_cast<int64_t>(taps - 1) * channels + 4 * vectors;
    for (int i = 0; i < count; ++i)
    {
        float const* w = kernels + i * kernelStride;
        int64_t const o = static_cast<int64_t>(i) * channels;
        // Both windows need room for the extra lanes. The test i + 2 < count keeps the last pixel
        // out of a pair, because the second pixel's store could spill past the end of the output
        // row.
        if (vectors == 1 && i + 2 < count && starts[i] + reach <= rowLength && starts[i + 1] + reach <= rowLength)
        {
            FilterVectorRowsPair<Rows>(rows, starts[i], starts[i + 1], w, w + kernelStride, taps, channels, outs, o);
            ++i;
            continue;
        }
        // The scalar path takes windows too close to the end of the row for a full load, and the
        // last pixel when its store would spill past the output.
        if (starts[i] + reach > rowLength || (partial && i == count - 1))
        {
#pragma GCC unroll 4
            for (int j = 0; j < Rows; ++j)
                FilterPixelScalar(rows[j] + starts[i], w, taps, channels, outs[j] + o);
            continue;
        }
        // Lanes past the pixel spill into the next pixel, which is written
        // afterwards.
        for (int v = 0; v < vectors; ++v)
            FilterVectorRows<Rows>(rows, starts[i] + 4 * v, w, taps, channels, outs, o + 4 * v);
    }
}

// One sample per pixel: the lanes are four destination columns.
template <int Rows>
void FilterRowsOneChannel(float const* const* rows, int const* starts, float const* kernels, int64_t kernelStride,
                          int taps, int count, float* const* outs)
{
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        // Each sample is gathered individually from four unrelated windows, so nothing beyond a
        // window is read. That is why this variant needs no row length.
        int const s0 = starts[i], s1 = starts[i + 1], s2 = starts[i + 2], s3 = starts[i + 3];
        float const* w0 = kernels + i * kernelStride;
        float const* w1 = w0 + kernelStride;
        float const* w2 = w1 + kernelStride;
        float const* w3 = w2 + kernelStride;
        __m128 acc[Rows];
        // Lane n carries the weight of column i + n, in step with the samples gathered from its
        // window start.
        __m128 const wv = _mm_setr_ps(w0[0], w1[0], w2[0], w3[0]);
#pragma GCC unroll 4
        for (int j = 0; j < Rows; ++j)
        {
            float const* r = rows[j];
            acc[j] = _mm_mul_ps(wv, _mm_setr_ps(r[s0], r[s1], r[s2], r[s3]));
        }
        for (int k = 1; k < taps; ++k)
        {
            __m128 const wk = _mm_setr_ps(w0[k], w1[k], w2[k], w3[k]);
#pragma GCC unroll 4
            for (int j = 0; j < Rows; ++j)
            {
                float const* r = rows[j] + k;
                acc[j] = _mm_add_ps(acc[j], _mm_mul_ps(wk, _mm_setr_ps(r[s0], r[s1], r[s2], r[s3])));
            }
        }
#pragma GCC unroll 4
        for (int j = 0; j < Rows; ++j)
            _mm_storeu_ps(outs[j] + i, acc[j]);
    }
    // Up to three columns remain after the groups of four.
    for (; i < count; ++i)
#pragma GCC unroll 4
        for (int j = 0; j < Rows; ++j)
            FilterPixelScalar(rows[j] + starts[i], kernels + i * kernelStride, taps, 1, outs[j] + i);
}

// A single channel would fill just one useful lane in the interleaved code, so it has its own
// variant that works on four columns at a time.
template <int Rows>
void FilterRowsBatch(float const* const* rows, int64_t rowLength, int channels, int const* starts,
                     float const* kernels, int64_t kernelStride, int taps, int count, float* const* outs)
{
    if (channels == 1)
        FilterRowsOneChannel<Rows>(rows, starts, kernels, kernelStride, taps, count, outs);
    else
        FilterRowsInterleaved<Rows>(rows, rowLength, channels, starts, kernels, kernelStride, taps, count, outs);
}

}  // namespace

// ---- AVX variants of the row kernels, chosen at run time: the same
// operations in the same order as the SSE2 code, eight lanes wide (two rows of
// a pixel, or eight samples of a row, per register; no fused multiply-adds).
#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("avx"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("avx")
#endif

namespace
{

inline __m256 LoadTwo(float const* low, float const* high)
{
    return _mm256_insertf128_ps(_mm256_castps128_ps256(_mm_loadu_ps(low)), _mm_loadu_ps(high), 1);
}

// Pixels consecutive pixels (1 or 2) of Rows rows; every window fits its row.
template <int Rows, int Pixels>
inline void FilterPixelsAvx(float const* const* rows, int const* starts, float const* w, int64_t kernelStride,
                            int taps, int channels, float* const* outs, int64_t outOffset)
{
    // Rows are filtered two per 256-bit register, and an odd last row uses a 128-bit one: 3 rows
    // make one pair plus one single. The array below keeps at least one element because the
    // template is also instantiated for a single row, where kPairs is 0.
    constexpr int kPairs = Rows / 2;
    constexpr bool kOdd = Rows % 2 != 0;
    __m256 acc[Pixels][kPairs > 0 ? kPairs : 1];
    __m128 odd[Pixels];
#pragma GCC unroll 2
    for (int p = 0; p < Pixels; ++p)
    {
        float const* wp = w + p * kernelStride;
        __m256 const w0 = _mm256_set1_ps(wp[0]);
        int64_t const o = starts[p];
#pragma GCC unroll 2
        for (int q = 0; q < kPairs; ++q)
            acc[p][q] = _mm256_mul_ps(w0, LoadTwo(rows[2 * q] + o, rows[2 * q + 1] + o));
        if (kOdd)
            odd[p] = _mm_mul_ps(_mm256_castps256_ps128(w0), _mm_loadu_ps(rows[Rows - 1] + o));
    }
    for (int k = 1; k < taps; ++k)
    {
#pragma GCC unroll 2
        for (int p = 0; p < Pixels; ++p)
        {
            __m256 const wk = _mm256_set1_ps(w[p * kernelStride + k]);
            int64_t const o = starts[p] + static_cast<int64_t>(k) * channels;
#pragma GCC unroll 2
            for (int q = 0; q < kPairs; ++q)
                acc[p][q] = _mm256_add_ps(acc[p][q], _mm256_mul_ps(wk, LoadTwo(rows[2 * q] + o, rows[2 * q + 1] + o)));
            if (kOdd)
                odd[p] = _mm_add_ps(odd[p], _mm_mul_ps(_mm256_castps256_ps128(wk), _mm_loadu_ps(rows[Rows - 1] + o)));
        }
    }
    // Lanes past a pixel spill into the next one, written afterwards.
#pragma GCC unroll 2
    for (int p = 0; p < Pixels; ++p)
    {
        // Pixel p is stored after pixel p - 1, so its real samples replace the lanes spilled by
        // its predecessor.
        int64_t const o = outOffset + static_cast<int64_t>(p) * channels;
#pragma GCC unroll 2
        for (int q = 0; q < kPairs; ++q)
        {
            _mm_storeu_ps(outs[2 * q] + o, _mm256_castps256_ps128(acc[p][q]));
            _mm_storeu_ps(outs[2 * q + 1] + o, _mm256_extractf128_ps(acc[p][q], 1));
        }
        if (kOdd)
            _mm_storeu_ps(outs[Rows - 1] + o, odd[p]);
    }
}

// Pixels of 2 to 4 samples.
template <int Rows>
void FilterRowsSmallPixelsAvx(float const* const* rows, int64_t rowLength, int channels, int const* starts,
                              float const* kernels, int64_t kernelStride, int taps, int count, float* const* outs)
{
    // One four-lane load covers a pixel here, so the bound is that of the SSE2 code with a single
    // vector. The choice between pair, single and scalar follows the same rules as in
    // FilterRowsInterleaved.
    int64_t const reach = static_cast<int64_t>(taps - 1) * channels + 4;
    bool const partial = channels != 4;
    for (int i = 0; i < count; ++i)
    {
        float const* w = kernels + i * kernelStride;
        int64_t const o = static_cast<int64_t>(i) * channels;
        if (i + 2 < count && starts[i] + reach <= rowLength && starts[i + 1] + reach <= rowLength)
        {
            FilterPixelsAvx<Rows, 2>(rows, starts + i, w, kernelStride, taps, channels, outs, o);
            ++i;
            continue;
        }
        if (starts[i] + reach > rowLength || (partial && i == count - 1))
        {
            for (int j = 0; j < Rows; ++j)
                FilterPixelScalar(rows[j] + starts[i], w, taps, channels, outs[j] + o);
            continue;
        }
        FilterPixelsAvx<Rows, 1>(rows, starts + i, w, kernelStride, taps, channels, outs, o);
    }
}

// Each output sample is the weighted sum of the samples at the same offset in taps rows. Blocks of
// 32 samples keep four sums in registers while the taps are walked; the rest is done one by one,
// so no row is read beyond length.
void FilterColumnsAvx(float const* const* rows, float const* weights, int taps, int64_t length, float* out)
{
    int64_t s = 0;
    for (; s + 32 <= length; s += 32)
    {
        __m256 const w0 = _mm256_set1_ps(weights[0]);
        float const* r = rows[0] + s;
        __m256 a0 = _mm256_mul_ps(w0, _mm256_loadu_ps(r));
        __m256 a1 = _mm256_mul_ps(w0, _mm256_loadu_ps(r + 8));
        __m256 a2 = _mm256_mul_ps(w0, _mm256_loadu_ps(r + 16));
        __m256 a3 = _mm256_mul_ps(w0, _mm256_loadu_ps(r + 24));
        for (int k = 1; k < taps; ++k)
        {
            __m256 const wk = _mm256_set1_ps(weights[k]);
            r = rows[k] + s;
            a0 = _mm256_add_ps(a0, _mm256_mul_ps(wk, _mm256_loadu_ps(r)));
            a1 = _mm256_add_ps(a1, _mm256_mul_ps(wk, _mm256_loadu_ps(r + 8)));
            a2 = _mm256_add_ps(a2, _mm256_mul_ps(wk, _mm256_loadu_ps(r + 16)));
            a3 = _mm256_add_ps(a3, _mm256_mul_ps(wk, _mm256_loadu_ps(r + 24)));
        }
        _mm256_storeu_ps(out + s, a0);
        _mm256_storeu_ps(out + s + 8, a1);
        _mm256_storeu_ps(out + s + 16, a2);
        _mm256_storeu_ps(out + s + 24, a3);
    }
    for (; s < length; ++s)
    {
        float acc = weights[0] * rows[0][s];
        for (int k = 1; k < taps; ++k)
            acc = acc + weights[k] * rows[k][s];
        out[s] = acc;
    }
}

}  // namespace

#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

namespace
{

// LV_SCALING_NO_AVX in the environment forces the portable SSE2 kernels (for
// tests and diagnosis); both give the same results.
bool UseAvx()
{
    // Evaluated once and then kept, so changing the environment variable after the first filtering
    // call has no effect.
    static bool const avx = __builtin_cpu_supports("avx") && std::getenv("LV_SCALING_NO_AVX") == nullptr;
    return avx;
}

// AVX is used only for 2 to 4 channels and at least two rows, since it packs a pair of rows into
// one register. Single rows, one-channel images and pixels of more than 4 samples take the SSE2
// code.
template <int Rows>
void FilterRowsDispatch(float const* const* rows, int64_t rowLength, int channels, int const* starts,
                        float const* kernels, int64_t kernelStride, int taps, int count, float* const* outs)
{
    if (Rows > 1 && channels >= 2 && channels <= 4 && UseAvx())
        FilterRowsSmallPixelsAvx<Rows>(rows, rowLength, channels, starts, kernels, kernelStride, taps, count, outs);
    else
        FilterRowsBatch<Rows>(rows, rowLength, channels, starts, kernels, kernelStride, taps, count, outs);
}

}  // namespace

// Applies the same windows and weights to several rows. starts holds sample offsets, not pixel
// indexes, and kernel i begins at kernels + i * kernelStride. Each window of taps * channels
// samples must lie within rowLength: the length only decides whether vector loads fit, and the
// scalar fallback does not check it.
void LanczosFilterRows(float const* const* rows, int rowCount, int64_t rowLength, int channels, int const* starts,
                       float const* kernels, int64_t kernelStride, int taps, int count, float* const* outs)
{
    if (count <= 0 || channels <= 0)
        return;
    // Without taps there is no w[0] to read, and the filters read it unconditionally, so the
    // output is zeroed instead.
    if (taps <= 0)
    {
        for (int j = 0; j < rowCount; ++j)
            std::fill(outs[j], outs[j] + static_cast<int64_t>(count) * channels, 0.0f);
        return;
    }
    // Batches of rows share every weight broadcast.
    for (int j = 0; j < rowCount; j += kMaxBatch)
    {
        // Turns the run-time row count into a template argument so that the inner loops have fixed
        // sizes. Six rows become a batch of 4 and a batch of 2.
        switch (std::min(rowCount - j, kMaxBatch))
        {
        case 1:
            FilterRowsDispatch<1>(rows + j, rowLength, channels, starts, kernels, kernelStride, taps, count, outs + j);
            break;
        case 2:
            FilterRowsDispatch<2>(rows + j, rowLength, channels, starts, kernels, kernelStride, taps, count, outs + j);
            break;
        case 3:
            FilterRowsDispatch<3>(rows + j, rowLength, channels, starts, kernels, kernelStride, taps, count, outs + j);
            break;
        default:
            FilterRowsDispatch<4>(rows + j, rowLength, channels, starts, kernels, kernelStride, taps, count, outs + j);
            break;
        }
    }
}

void LanczosFilterRow(float const* row, int64_t rowLength, int channels, int const* starts,
                      float const* kernels, int64_t kernelStride, int taps, int count, float* out)
{
    LanczosFilterRows(&row, 1, rowLength, channels, starts, kernels, kernelStride, taps, count, &out);
}

// The vertical pass: rows[k] belongs to weights[k], and every row must hold length samples.
// Channels play no part here, because neighbouring samples are filtered independently.
void LanczosFilterColumns(float const* const* rows, float const* weights, int taps, int64_t length, float* out)
{
    if (taps <= 0)
    {
        std::fill(out, out + length, 0.0f);
        return;
    }
    if (UseAvx())
    {
        FilterColumnsAvx(rows, weights, taps, length, out);
        return;
    }
    // The same scheme as the AVX variant with half the register width, in blocks of 16 samples.
    int64_t s = 0;
    for (; s + 16 <= length; s += 16)
    {
        __m128 const w0 = _mm_set1_ps(weights[0]);
        float const* r = rows[0] + s;
        __m128 a0 = _mm_mul_ps(w0, _mm_loadu_ps(r));
        __m128 a1 = _mm_mul_ps(w0, _mm_loadu_ps(r + 4));
        __m128 a2 = _mm_mul_ps(w0, _mm_loadu_ps(r + 8));
        __m128 a3 = _mm_mul_ps(w0, _mm_loadu_ps(r + 12));
        for (int k = 1; k < taps; ++k)
        {
            __m128 const wk = _mm_set1_ps(weights[k]);
            r = rows[k] + s;
            a0 = _mm_add_ps(a0, _mm_mul_ps(wk, _mm_loadu_ps(r)));
            a1 = _mm_add_ps(a1, _mm_mul_ps(wk, _mm_loadu_ps(r + 4)));
            a2 = _mm_add_ps(a2, _mm_mul_ps(wk, _mm_loadu_ps(r + 8)));
            a3 = _mm_add_ps(a3, _mm_mul_ps(wk, _mm_loadu_ps(r + 12)));
        }
        _mm_storeu_ps(out + s, a0);
        _mm_storeu_ps(out + s + 4, a1);
        _mm_storeu_ps(out + s + 8, a2);
        _mm_storeu_ps(out + s + 12, a3);
    }
    for (; s < length; ++s)
    {
        float acc = weights[0] * rows[0][s];
        for (int k = 1; k < taps; ++k)
            acc = acc + weights[k] * rows[k][s];
        out[s] = acc;
    }
}

namespace
{

// Rounds half up the values 0 <= v < max exactly as trunc(double(v) + 0.5):
// trunc(v) + (fraction >= 0.5), both parts exact in single precision. Values
// below 0 give 0, the rest (NaN included) max.
inline __m128i RoundClampVector(__m128 v, __m128 maxValue, __m128i maxInt)
{
    // Truncation gives a meaningless integer for NaN and for values outside the int range, but the
    // masks below replace those lanes.
    __m128i const whole = _mm_cvttps_epi32(v);
    __m128 const fraction = _mm_sub_ps(v, _mm_cvtepi32_ps(whole));
    // Testing the fraction avoids adding 0.5 in single precision, where 0.49999997 + 0.5 rounds up
    // to 1. For 2.5 the whole part is 2, the fraction 0.5 sets the mask, and the result is 3.
    __m128i const up = _mm_castps_si128(_mm_cmpge_ps(fraction, _mm_set1_ps(0.5f)));
    __m128i const rounded = _mm_sub_epi32(whole, up);  // up is -1 where set
    __m128i const below = _mm_castps_si128(_mm_cmplt_ps(v, maxValue));
    __m128i r = _mm_or_si128(_mm_and_si128(below, rounded), _mm_andnot_si128(below, maxInt));
    __m128i const negative = _mm_castps_si128(_mm_cmplt_ps(v, _mm_setzero_ps()));
    return _mm_andnot_si128(negative, r);
}

template <typename T>
inline T RoundClampScalar(float v, T max)
{
    // Must agree with RoundClampVector lane for lane, since it finishes the same rows. A NaN fails
    // both comparisons and gives max; the sum is formed in double so that it does not round up
    // early.
    if (v < 0.0f)
        return 0;
    if (v < static_cast<float>(max))
        return static_cast<T>(static_cast<int>(static_cast<double>(v) + 0.5));
    return max;
}

}  // namespace

void LanczosConvertRow(float const* in, int64_t length, unsigned char max, unsigned char* out)
{
    __m128 const maxValue = _mm_set1_ps(static_cast<float>(max));
    __m128i const maxInt = _mm_set1_epi32(max);
    int64_t s = 0;
    for (; s + 8 <= length; s += 8)
    {
        __m128i const lo = RoundClampVector(_mm_loadu_ps(in + s), maxValue, maxInt);
        __m128i const hi = RoundClampVector(_mm_loadu_ps(in + s + 4), maxValue, maxInt);
        // The values are already clamped to 0 .. 255, so neither packing step saturates. The store
        // writes exactly 8 bytes and does not run past the row.
        __m128i const packed = _mm_packus_epi16(_mm_packs_epi32(lo, hi), _mm_setzero_si128());
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + s), packed);
    }
    for (; s < length; ++s)
        out[s] = RoundClampScalar<unsigned char>(in[s], max);
}

void LanczosConvertRow(float const* in, int64_t length, unsigned short max, unsigned short* out)
{
    __m128 const maxValue = _mm_set1_ps(static_cast<float>(max));
    __m128i const maxInt = _mm_set1_epi32(max);
    __m128i const bias32 = _mm_set1_epi32(32768);
    __m128i const bias16 = _mm_set1_epi16(static_cast<short>(0x8000));
    int64_t s = 0;
    // No unsigned 32-to-16 pack in SSE2: shift 0 .. 65535 into the signed range and back.
    for (; s + 8 <= length; s += 8)
    {
        // For example 40000 becomes 7232, passes the signed pack unchanged, and flipping the top
        // bit gives 40000 again. Without the shift, values above 32767 would saturate.
        __m128i const lo = _mm_sub_epi32(RoundClampVector(_mm_loadu_ps(in + s), maxValue, maxInt), bias32);
        __m128i const hi = _mm_sub_epi32(RoundClampVector(_mm_loadu_ps(in + s + 4), maxValue, maxInt), bias32);
        __m128i const packed = _mm_xor_si128(_mm_packs_epi32(lo, hi), bias16);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + s), packed);
    }
    for (; s < length; ++s)
        out[s] = RoundClampScalar<unsigned short>(in[s], max);
}

// Float output is only clamped to 0 .. max and not rounded. As with the integer types, NaN becomes
// max in both the vector and the scalar part.
void LanczosConvertRow(float const* in, int64_t length, float max, float* out)
{
    __m128 const maxValue = _mm_set1_ps(max);
    int64_t s = 0;
    for (; s + 4 <= length; s += 4)
    {
        __m128 const v = _mm_loadu_ps(in + s);
        __m128 const below = _mm_cmplt_ps(v, maxValue);
        __m128 r = _mm_or_ps(_mm_and_ps(below, v), _mm_andnot_ps(below, maxValue));
        r = _mm_andnot_ps(_mm_cmplt_ps(v, _mm_setzero_ps()), r);
        _mm_storeu_ps(out + s, r);
    }
    for (; s < length; ++s)
    {
        float const v = in[s];
        out[s] = v < 0.0f ? 0.0f : (v < max ? v : max);
    }
}

namespace
{

// Samples to float, count samples in a row.
void ToFloat(unsigned char const* in, int64_t count, float* out)
{
    int64_t s = 0;
    __m128i const zero = _mm_setzero_si128();
    for (; s + 16 <= count; s += 16)
    {
        __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const*>(in + s));
        // Interleaving with zero bytes widens the unsigned samples without sign extension, first
        // to 16 and then to 32 bits. All 8-bit and 16-bit values are exact in single precision.
        __m128i const lo = _mm_unpacklo_epi8(v, zero);
        __m128i const hi = _mm_unpackhi_epi8(v, zero);
        _mm_storeu_ps(out + s, _mm_cvtepi32_ps(_mm_unpacklo_epi16(lo, zero)));
        _mm_storeu_ps(out + s + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(lo, zero)));
        _mm_storeu_ps(out + s + 8, _mm_cvtepi32_ps(_mm_unpacklo_epi16(hi, zero)));
        _mm_storeu_ps(out + s + 12, _mm_cvtepi32_ps(_mm_unpackhi_epi16(hi, zero)));
    }
    for (; s < count; ++s)
        out[s] = static_cast<float>(in[s]);
}

void ToFloat(unsigned short const* in, int64_t count, float* out)
{
    int64_t s = 0;
    __m128i const zero = _mm_setzero_si128();
    for (; s + 8 <= count; s += 8)
    {
        __m128i const v = _mm_loadu_si128(reinterpret_cast<__m128i const*>(in + s));
        _mm_storeu_ps(out + s, _mm_cvtepi32_ps(_mm_unpacklo_epi16(v, zero)));
        _mm_storeu_ps(out + s + 4, _mm_cvtepi32_ps(_mm_unpackhi_epi16(v, zero)));
    }
    for (; s < count; ++s)
        out[s] = static_cast<float>(in[s]);
}

void ToFloat(float const* in, int64_t count, float* out)
{
    // The two buffers must not overlap.
    std::memcpy(out, in, static_cast<size_t>(count) * sizeof(float));
}

}  // namespace

void LanczosLoadRow(unsigned char const* in, int64_t count, float* out)
{
    ToFloat(in, count, out);
}

void LanczosLoadRow(unsigned short const* in, int64_t count, float* out)
{
    ToFloat(in, count, out);
}

void LanczosLoadRow(float const* in, int64_t count, float* out)
{
    ToFloat(in, count, out);
}

namespace
{

// True when a row is one contiguous run of exactly the wanted samples. Filtering 3 channels of an
// image with 4 samples per pixel is not packed, because the fourth sample has to be skipped.
template <typename T>
bool IsPacked(Image<T> const& image, int channels)
{
    return image.pixelStep == channels && image.channelStep == 1;
}

// count pixels of channels samples each, starting at first, as packed floats.
template <typename T>
void LoadPixels(Image<T> const& image, T const* first, int channels, int count, float* out)
{
    if (IsPacked(image, channels))
    {
        ToFloat(first, static_cast<int64_t>(count) * channels, out);
        return;
    }
    for (int i = 0; i < count; ++i, first += image.pixelStep)
        for (int c = 0; c < channels; ++c)
            *out++ = static_cast<float>(first[c * image.channelStep]);
}

// Packed rows are converted in place; others go through scratch, which the caller keeps so that it
// is not reallocated for every row. In the stepped case, destination channels beyond the given
// count keep their former contents.
template <typename T>
void StorePixels(Image<T>& image, T* first, int channels, int count, float const* in, T max, std::vector<T>& scratch)
{
    int64_t const length = static_cast<int64_t>(count) * channels;
    if (IsPacked(image, channels))
    {
        LanczosConvertRow(in, length, max, first);
        return;
    }
    scratch.resize(static_cast<size_t>(length));
    LanczosConvertRow(in, length, max, scratch.data());
    T const* v = scratch.data();
    for (int i = 0; i < count; ++i, first += image.pixelStep)
        for (int c = 0; c < channels; ++c)
            first[c * image.channelStep] = *v++;
}

// Keeps the result in 0 .. m - 1 for negative v too: -1 with m = 4 gives 3, where % alone gives
// -1. m must be positive.
int PositiveMod(int v, int m)
{
    int const r = v % m;
    return r < 0 ? r + m : r;
}

// Zeroes every sample of a kernel table.
void ClearTable(SingleChannelImage<float>& table)
{
    for (int y = table.area.top; y < table.area.bottom; ++y)
        std::fill(table.SampleAt(table.area.left, y), table.SampleAt(table.area.left, y) + table.Width(), 0.0f);
}

}  // namespace

PixelOrganization IntermediateOrganization(BFImageBuffer const& source, BFImageBuffer const& destination,
                                           int channels)
{
    // The channel count passed by ScaleLanczosAdapt is the smaller of the two totals, so at least
    // one of the organizations matches it.
    PixelOrganization const& org =
        source.organization.totalChannels == channels ? source.organization : destination.organization;
    // The filtered rows are always interleaved.
    if (org.IsPlanar())
        return PixelOrganization(org, org.colorChannels, ColorModelRGB);
    return org;
}

// Scales the part of destinationRect that the destination image covers. Scale and centres come
// from the two rectangles, but edge mirroring and the tap limit come from the source image's own
// area. A tile therefore matches the whole result only if its source holds every pixel its windows
// reach.
template <typename T>
void ScaleLanczosAdapt(Image<T>& destination, Image<T> const& source, IntRect const& sourceRect,
                       IntRect const& destinationRect)
{
    IntRect const& dst = destination.area;
    IntRect const& src = source.area;
    if (dst.IsEmpty() || src.IsEmpty() || destinationRect.IsEmpty())
        return;
    // Images with different channel counts are scaled over the channels both have.
    int const channels = std::min(source.organization.totalChannels, destination.organization.totalChannels);
    if (channels <= 0)
        return;

    float const sx = static_cast<float>(sourceRect.Width()) / static_cast<float>(destinationRect.Width());
    float const sy = static_cast<float>(sourceRect.Height()) / static_cast<float>(destinationRect.Height());
    // Centres are measured between the first and last pixel, hence the width minus 1: a rectangle
    // from 0 to 8 has its centre at 3.5.
    float const cSx = static_cast<float>(sourceRect.left) + static_cast<float>(sourceRect.Width() - 1) * 0.5f;
    float const cSy = static_cast<float>(sourceRect.top) + static_cast<float>(sourceRect.Height() - 1) * 0.5f;
    float const cDx =
        static_cast<float>(destinationRect.left) + static_cast<float>(destinationRect.Width() - 1) * 0.5f;
    float const cDy =
        static_cast<float>(destinationRect.top) + static_cast<float>(destinationRect.Height() - 1) * 0.5f;

    int const srcW = src.Width();
    int const srcH = src.Height();
    int const nx = NumberOfTaps(_numberOfLobes, sx, srcW);
    int const ny = NumberOfTaps(_numberOfLobes, sy, srcH);
    // Table widths, and the taps actually read (windows wider than the source
    // fold onto its pixels).
    int const kx = std::max(nx, 1);
    int const ky = std::max(ny, 1);
    int const readX = std::min(kx, srcW);
    int const readY = std::min(ky, srcH);

    int const width = dst.Width();
    int const height = dst.Height();
    // The call's own Lanczos table, released when the call ends.
    std::shared_ptr<float[]> const table = GetLanczosLUT(_numberOfLobes);
    float* const lut = table.get();

    // The intermediate image: the filtered source rows the vertical windows
    // read, kept in a ring of readY rows, each filtered once while the window
    // moves over it.
    Image<float> intermediate(IntermediateOrganization(source, destination, channels),
                              IntRect(dst.left, src.top, dst.right, src.top + readY));
    SingleChannelImage<float> xKernels(IntRect(0, 0, kx, width));
    SingleChannelImage<float> yKernels(IntRect(0, 0, ky, height));
    // Row i of xKernels belongs to destination column dst.left + i, and row j of yKernels to
    // destination row dst.top + j. The intermediate image shares the destination's left edge and
    // width, which is where the horizontal positions come from.
    GenerateXAndYKernels(intermediate, destination, xKernels, src, Vector2<int>(nx, ny), lut, yKernels, lut,
                         Vector2<float>(sx, sy), Vector2<float>(cDx, cDy), Vector2<float>(cSx, cSy));

    // Window starts: the anchors of the kernels' own positions on the source's edges.
    std::vector<float> positions(static_cast<size_t>(std::max(width, height)));
    // The kernel tables carry no anchors, so these are derived again from the same positions, tap
    // counts and edges. Any difference would apply the weights to shifted pixels.
    std::vector<int> xAnchors(static_cast<size_t>(width));
    LanczosColumnPositions(dst.left, width, sx, cDx, cSx, positions.data());
    for (int i = 0; i < width; ++i)
        xAnchors[size_t(i)] = LanczosWindowAnchor(positions[size_t(i)], nx, src.left, src.right);
    std::vector<int> yAnchors(static_cast<size_t>(height));
    LanczosRowPositions(dst.top, height, sy, cDy, cSy, positions.data());
    for (int j = 0; j < height; ++j)
        yAnchors[size_t(j)] = LanczosWindowAnchor(positions[size_t(j)], ny, src.top, src.bottom);

    // Only the source columns that some window reads, colMin up to but not including colMax, are
    // converted to float.
    int const colMin = *std::min_element(xAnchors.begin(), xAnchors.end());
    int const colMax = *std::max_element(xAnchors.begin(), xAnchors.end()) + readX;
    std::vector<int> starts(static_cast<size_t>(width));
    // Offsets in samples from colMin: with 3 channels and colMin 10, an anchor of 12 starts at
    // sample 6.
    for (int i = 0; i < width; ++i)
        starts[i] = (xAnchors[i] - colMin) * channels;

    int64_t const rowLength = static_cast<int64_t>(width) * channels;
    // Records which source row each ring slot holds; INT_MIN marks a slot that has not been
    // filled.
    std::vector<int> slotRow(static_cast<size_t>(readY), INT_MIN);
    // Packed float sources are filtered in place without a copy. Their vector loads may run on to
    // the source's right edge, while converted rows end after the span and its padding.
    bool const direct = std::is_same<T, float>::value && IsPacked(source, channels);
    size_t const spanSamples = static_cast<size_t>(colMax - colMin) * channels;
    // Samples a filtered row may read: the source row itself for packed float
    // sources, else the converted span.
    int64_t const available =
        direct ? static_cast<int64_t>(src.right - colMin) * channels : static_cast<int64_t>(spanSamples) + 4;
    std::vector<float> summed(static_cast<size_t>(rowLength));
    std::vector<float const*> rows(static_cast<size_t>(readY));
    std::vector<T> scratch;
    T const max = static_cast<T>(destination.maxValue);

    // Rows missing from the ring are filtered in batches that share the
    // weights. Integer sources are converted into padded rows: four samples of
    // padding let the last window's vector loads run on.
    std::vector<float> batchRows(direct ? 0 : (spanSamples + 4) * kMaxBatch, 0.0f);
    int pendingRows[kMaxBatch];
    float const* batchIn[kMaxBatch];
    float* batchOut[kMaxBatch];
    int pending = 0;
    // Filters the collected rows horizontally into their ring slots and empties the list. It works
    // on the pending arrays by reference and may run in the middle of a window, once kMaxBatch
    // rows have gathered.
    auto flush = [&] {
        for (int b = 0; b < pending; ++b)
        {
            T const* pixels = source.PixelAt(colMin, pendingRows[b]);
            if (direct)
            {
                batchIn[b] = reinterpret_cast<float const*>(pixels);
                continue;
            }
            float* converted = batchRows.data() + b * (spanSamples + 4);
            LoadPixels(source, pixels, channels, colMax - colMin, converted);
            batchIn[b] = converted;
        }
        LanczosFilterRows(batchIn, pending, available, channels, starts.data(), xKernels.Values(0), xKernels.rowStep,
                          readX, width, batchOut);
        pending = 0;
    };
    for (int j = 0; j < height; ++j)
    {
        int const first = yAnchors[j];
        for (int k = 0; k < readY; ++k)
        {
            int const r = first + k;
            // Consecutive rows of one window always get different slots. With readY = 6 and
            // src.top = 0, rows 4 to 9 occupy slots 4, 5, 0, 1, 2, 3; if the next window starts at
            // 5, only row 10 is filtered, replacing row 4 in slot 4.
            int const slot = PositiveMod(r - src.top, readY);
            float* filtered = intermediate.Values(0) + slot * intermediate.rowStep;
            // Stored in tap order, so the weights line up although the slots wrap around.
            rows[k] = filtered;
            if (slotRow[slot] == r)
                continue;
            pendingRows[pending] = r;
            batchOut[pending] = filtered;
            // The slot is marked before its row has been filtered. This holds only because the
            // remaining rows are flushed before the vertical pass below reads the ring.
            slotRow[slot] = r;
            if (++pending == kMaxBatch)
                flush();
        }
        if (pending > 0)
            flush();
        // Weights from readY onwards are zero for a source lower than the window, so leaving them
        // out changes nothing.
        LanczosFilterColumns(rows.data(), yKernels.Values(0) + static_cast<int64_t>(j) * yKernels.rowStep, readY,
                             rowLength, summed.data());
        StorePixels(destination, destination.PixelAt(dst.left, dst.top + j), channels, width, summed.data(), max,
                    scratch);
    }
}

// Fills both weight tables, one table row per output column or row. Horizontal positions start at
// the intermediate image's left edge and vertical ones at the destination's top edge; edgeRect
// supplies the limits at which windows are clamped and mirrored. Tables larger than needed are
// accepted, smaller ones throw before anything is written.
template <typename T>
void GenerateXAndYKernels(Image<float>& intermediate, Image<T>& destination, SingleChannelImage<float>& xKernels,
                          IntRect const& edgeRect, Vector2<int> const& taps, float* xLut,
                          SingleChannelImage<float>& yKernels, float* yLut, Vector2<float> scale,
                          Vector2<float> dstCentre, Vector2<float> srcCentre)
{
    int const columns = intermediate.Width();
    int const rows = destination.Height();
    if (xKernels.Width() < std::max(taps.x, 1) || xKernels.Height() < columns ||
        yKernels.Width() < std::max(taps.y, 1) || yKernels.Height() < rows)
        throw std::invalid_argument("GenerateXAndYKernels: kernel table too small");
    // The kernel builder writes only max(taps, 1) entries per position, so clearing first leaves
    // zeros in the surplus columns and rows of larger tables.
    ClearTable(xKernels);
    ClearTable(yKernels);
    // One buffer serves both axes in turn, so it is sized for the longer one.
    std::vector<float> positions(static_cast<size_t>(std::max(columns, rows)));
    if (columns > 0)
    {
        LanczosColumnPositions(intermediate.area.left, columns, scale.x, dstCentre.x, srcCentre.x, positions.data());
        BuildLanczosAxisKernels(positions.data(), columns, taps.x, edgeRect.left, edgeRect.right, xLut,
                                xKernels.Values(0), xKernels.rowStep, nullptr);
    }
    if (rows > 0)
    {
        LanczosRowPositions(destination.area.top, rows, scale.y, dstCentre.y, srcCentre.y, positions.data());
        BuildLanczosAxisKernels(positions.data(), rows, taps.y, edgeRect.top, edgeRect.bottom, yLut,
                                yKernels.Values(0), yKernels.rowStep, nullptr);
    }
}

// The template bodies are defined in this source file, so each supported sample type needs
// explicit instances here for other translation units to link against.
#define BF_LANCZOS_INSTANCES(T)                                                                                  \
    template void ScaleLanczosAdapt<T>(Image<T>&, Image<T> const&, IntRect const&, IntRect const&);              \
    template void GenerateXAndYKernels<T>(Image<float>&, Image<T>&, SingleChannelImage<float>&, IntRect const&, \
                                          Vector2<int> const&, float*, SingleChannelImage<float>&, float*,       \
                                          Vector2<float>, Vector2<float>, Vector2<float>);
BF_LANCZOS_INSTANCES(unsigned char)
BF_LANCZOS_INSTANCES(unsigned short)
BF_LANCZOS_INSTANCES(float)
#undef BF_LANCZOS_INSTANCES

}  // namespace BFImageUtils
