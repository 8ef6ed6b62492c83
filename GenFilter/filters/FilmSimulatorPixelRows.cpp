/*
 * Works on raw sample memory and planar float rows: it compares the byte ranges of two buffers,
 * and runs saturation and a clipped 3x3 matrix over rows of pixels. Both row functions share one
 * pattern: check how the rows overlap, let an SSE2 helper do whole groups of four, then let the
 * scalar loop finish from the index the helper returned. The scalar loop also does the whole row
 * when SSE2 is absent or the rows overlap at an offset. Helper and loop must therefore keep the
 * same formulas and NaN handling, or pixels would differ by their position in the row.
 */
#include "FilmSimulatorPixelRows.h"

#include "BFImageBuffer.h"
#include "BasicRenderDNG.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace FilmSimulatorUtils
{

namespace
{

// Addresses are held as integers so that ranges from unrelated buffers can be compared, which raw
// pointers do not allow portably.
struct ByteExtent
{
    uintptr_t begin = 0;
    uintptr_t end = 0;  // one past the last byte
};

// The bytes a buffer's samples occupy, from the first sample of the first
// pixel to the last byte of the last sample of the last pixel.
bool extentOf(BFImageBuffer const& buffer, ByteExtent& extent)
{
    // Widened to 64 bits before the multiplications below, so that a large image cannot overflow
    // int in the row offset.
    int64_t const w = buffer.Width();
    int64_t const h = buffer.Height();
    int const channels = buffer.organization.totalChannels;
    // An empty buffer has no last pixel to measure; extent then keeps its previous value and the
    // caller must not use it.
    if (buffer.data == nullptr || w <= 0 || h <= 0 || channels < 1 || buffer.bytesPerSample < 1)
        return false;
    // Strides count bytes. Interleaved float RGB, 4 x 2 pixels with strides 48, 12 and 4: 48 + 36
    // + 8 + 4 = 96 bytes. Padding after the last pixel of the last row is not counted.
    int64_t const last = (h - 1) * buffer.rowStride + (w - 1) * buffer.pixelStride +
                         int64_t(channels - 1) * buffer.channelStride + buffer.bytesPerSample;
    extent.begin = reinterpret_cast<uintptr_t>(buffer.data);
    extent.end = extent.begin + uintptr_t(last);
    return true;
}

// Four pixels at a time read all their inputs before writing: the same as
// pixel by pixel unless an output starts inside an input at another index.
bool sameOrApart(void const* a, void const* b, int n)
{
    // n must be positive, because it becomes an unsigned byte count; both callers ensure that
    // first. For n = 8 a row is 32 bytes: starts 0 or at least 32 bytes apart pass, starts 4 bytes
    // apart fail.
    auto const pa = reinterpret_cast<uintptr_t>(a);
    auto const pb = reinterpret_cast<uintptr_t>(b);
    uintptr_t const bytes = uintptr_t(n) * sizeof(float);
    return pa == pb || pa + bytes <= pb || pb + bytes <= pa;
}

#if defined(__SSE2__)
// Each mask lane must be all ones (takes a) or all zeros (takes b), as the SSE comparisons
// produce.
inline __m128 select(__m128 mask, __m128 a, __m128 b)
{
    return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}

// The scalar saturation below, four pixels at once with the same operations
// in the same order. Returns the number of pixels done.
int saturateQuads(float* red, float* green, float* blue, int n, float factor)
{
    __m128 const zero = _mm_setzero_ps();
    __m128 const one = _mm_set1_ps(1.0f);
    __m128 const three = _mm_set1_ps(3.0f);
    __m128 const start = _mm_set1_ps(factor);
    int i = 0;
    // Stops at the last whole group of four: n = 10 returns 8 and leaves two pixels to the scalar
    // loop.
    for (; i + 4 <= n; i += 4)
    {
        __m128 const r = _mm_loadu_ps(red + i);
        __m128 const g = _mm_loadu_ps(green + i);
        __m128 const b = _mm_loadu_ps(blue + i);
        __m128 const c = _mm_div_ps(_mm_add_ps(_mm_add_ps(r, g), b), three);
        __m128 f = start;
        for (__m128 const x : {r, g, b})
        {
            __m128 const above = _mm_cmpgt_ps(x, c);
            __m128 const below = _mm_cmplt_ps(x, c);
            // Both quotients are computed in every lane, even where x equals c and the divisor is
            // 0. The infinity or NaN from such a lane is dropped by the mask in the next step.
            __m128 const limit = select(above, _mm_div_ps(_mm_sub_ps(one, c), _mm_sub_ps(x, c)),
                                        _mm_div_ps(c, _mm_sub_ps(c, x)));
            __m128 const lower = _mm_and_ps(_mm_or_ps(above, below), _mm_cmplt_ps(limit, f));
            f = select(lower, limit, f);
        }
        auto const out = [&](__m128 x) {
            __m128 const v = _mm_add_ps(c, _mm_mul_ps(f, _mm_sub_ps(x, c)));
            // The operand order matters: _mm_max_ps returns its second operand when v is NaN, so
            // NaN becomes 0 just as in clamp01.
            return _mm_min_ps(_mm_max_ps(v, zero), one);
        };
        _mm_storeu_ps(red + i, out(r));
        _mm_storeu_ps(green + i, out(g));
        _mm_storeu_ps(blue + i, out(b));
    }
    return i;
}

// The scalar clipped matrix below, four pixels at once.
int clippedMatrixQuads(float const* red,
                       float const* green,
                       float const* blue,
                       int n,
                       float const clipLevels[3],
                       float const m[9],
                       float u,
                       float v,
                       float t,
                       float* outRed,
                       float* outGreen,
                       float* outBlue)
{
    __m128 const zero = _mm_setzero_ps();
    __m128 const one = _mm_set1_ps(1.0f);
    __m128 const c0 = _mm_set1_ps(clipLevels[0]);
    __m128 const c1 = _mm_set1_ps(clipLevels[1]);
    __m128 const c2 = _mm_set1_ps(clipLevels[2]);
    __m128 k[9];
    for (int j = 0; j < 9; ++j)
        k[j] = _mm_set1_ps(m[j]);
    __m128 const vu = _mm_set1_ps(u);
    __m128 const vv = _mm_set1_ps(v);
    __m128 const vt = _mm_set1_ps(t);
    __m128 const w0 = _mm_set1_ps(0.3f);
    __m128 const w1 = _mm_set1_ps(0.6f);
    __m128 const w2 = _mm_set1_ps(0.1f);
    int i = 0;
    for (; i + 4 <= n; i += 4)
    {
        __m128 const r = _mm_loadu_ps(red + i);
        __m128 const g = _mm_loadu_ps(green + i);
        __m128 const b = _mm_loadu_ps(blue + i);
        // One channel above its level marks the whole pixel, since the rescaling later applies to
        // all three outputs together.
        __m128 const clipped = _mm_or_ps(_mm_or_ps(_mm_cmpgt_ps(r, c0), _mm_cmpgt_ps(g, c1)), _mm_cmpgt_ps(b, c2));
        // min(clip, x) keeps x when x is NaN, as the scalar test does.
        __m128 const rc = _mm_min_ps(c0, r);
        __m128 const gc = _mm_min_ps(c1, g);
        __m128 const bc = _mm_min_ps(c2, b);
        auto const row = [&](int j) {
            __m128 const sum = _mm_add_ps(_mm_add_ps(_mm_mul_ps(k[j], rc), _mm_mul_ps(k[j + 1], gc)),
                                          _mm_mul_ps(k[j + 2], bc));
            // With zero as the second operand a NaN sum becomes 0, matching the scalar test R > 0
            // ? R : 0.
            return _mm_max_ps(sum, zero);
        };
        __m128 R = row(0);
        __m128 G = row(3);
        __m128 B = row(6);
        __m128 const target = _mm_add_ps(_mm_add_ps(_mm_mul_ps(vu, r), _mm_mul_ps(vv, g)), _mm_mul_ps(vt, b));
        __m128 const actual = _mm_add_ps(_mm_add_ps(_mm_mul_ps(w0, R), _mm_mul_ps(w1, G)), _mm_mul_ps(w2, B));
        // Lanes that are not clipped, or whose result is black, get the factor 1. The division
        // still runs there, but its result is not selected.
        __m128 const rescale = _mm_and_ps(clipped, _mm_cmpgt_ps(actual, zero));
        __m128 const s = select(rescale, _mm_div_ps(target, actual), one);
        R = _mm_mul_ps(R, s);
        G = _mm_mul_ps(G, s);
        B = _mm_mul_ps(B, s);
        // Stored only after all three inputs of the group were loaded, which is what lets the
        // outputs be the input rows.
        _mm_storeu_ps(outRed + i, R);
        _mm_storeu_ps(outGreen + i, G);
        _mm_storeu_ps(outBlue + i, B);
    }
    return i;
}
#endif

inline float clamp01(float v)
{
    // Written as a negated comparison so that NaN also ends as 0.
    if (!(v > 0.0f))
        return 0.0f;
    return v < 1.0f ? v : 1.0f;
}

}  // namespace

bool containsMemoryOf(BFImageBuffer const& outer, BFImageBuffer const& inner)
{
    ByteExtent o;
    ByteExtent i;
    if (!extentOf(outer, o) || !extentOf(inner, i))
        return false;
    // Equal ranges count as contained. Only the ends are compared, not strides or sample
    // positions.
    return o.begin <= i.begin && i.end <= o.end;
}

void scaleSaturationRows(float* red,
                         float* green,
                         float* blue,
                         int n,
                         std::vector<float> const& cubeRootTable,
                         float const matrix[9],
                         float factor,
                         float secondAmount)
{
    if (n <= 0)
        return;
    // The two adjustments are independent: a neutral factor skips this block, but the vibrance
    // below can still run.
    if (std::fabs(factor - 1.0f) >= 1e-6f)
    {
        int i = 0;
#if defined(__SSE2__)
        // The rows are both read and written, so every pair has to pass the overlap test.
        if (sameOrApart(red, green, n) && sameOrApart(red, blue, n) && sameOrApart(green, blue, n))
            i = saturateQuads(red, green, blue, n, factor);
#endif
        for (; i < n; ++i)
        {
            float const r = red[i];
            float const g = green[i];
            float const b = blue[i];
            // The mean is the fixed point of the scaling: a channel equal to it does not move, and
            // factor 0 would give a grey of that value.
            float const c = (r + g + b) / 3.0f;
            float f = factor;
            for (float const x : {r, g, b})
            {
                if (x > c)
                {
                    // The factor at which this channel reaches exactly 1. For (0.9, 0.6, 0.3) the
                    // mean is 0.6; with factor 2 red allows 0.4 / 0.3 = 1.33 and blue allows 0.6 /
                    // 0.3 = 2, so 1.33 is used and the pixel becomes about (1, 0.6, 0.2). One
                    // shared factor keeps the ratios between the channel offsets.
                    float const limit = (1.0f - c) / (x - c);
                    if (limit < f)
                        f = limit;
                }
                else if (x < c)
                {
                    // The factor at which a channel below the mean reaches 0. For inputs within
                    // [0, 1] neither limit is below 1, so a factor that reduces saturation is not
                    // lowered.
                    float const limit = c / (c - x);
                    if (limit < f)
                        f = limit;
                }
            }
            // The clamp catches results that rounding pushes just past 0 or 1.
            red[i] = clamp01(c + f * (r - c));
            green[i] = clamp01(c + f * (g - c));
            blue[i] = clamp01(c + f * (b - c));
        }
    }
    // Runs on the rows as the saturation step left them, so swapping the two steps would change
    // the result.
    if (std::fabs(secondAmount) >= 1e-6f)
        BasicRenderDNG::ApplyVibrance(red, green, blue, uint32_t(n), cubeRootTable, secondAmount, matrix);
}

void applyClippedColourMatrix(float const* red,
                              float const* green,
                              float const* blue,
                              int n,
                              float const clipLevels[3],
                              float const matrix[9],
                              float* outRed,
                              float* outGreen,
                              float* outBlue)
{
    float const* m = matrix;
    // Brightness weights of the matrix output, folded into the input side.
    float const u = 0.3f * m[0] + 0.6f * m[3] + 0.1f * m[6];
    float const v = 0.3f * m[1] + 0.6f * m[4] + 0.1f * m[7];
    float const t = 0.3f * m[2] + 0.6f * m[5] + 0.1f * m[8];
    int i = 0;
#if defined(__SSE2__)
    // Testing n first keeps a negative count from reaching sameOrApart. Inputs are not compared
    // with each other, since they are only read.
    bool apart = n > 0;
    for (float const* out : {outRed, outGreen, outBlue})
        for (float const* in : {red, green, blue})
            apart = apart && sameOrApart(out, in, n);
    apart = apart && sameOrApart(outRed, outGreen, n) && sameOrApart(outRed, outBlue, n) &&
            sameOrApart(outGreen, outBlue, n);
    if (apart)
        i = clippedMatrixQuads(red, green, blue, n, clipLevels, m, u, v, t, outRed, outGreen, outBlue);
#endif
    for (; i < n; ++i)
    {
        float const r = red[i];
        float const g = green[i];
        float const b = blue[i];
        bool const clipped = r > clipLevels[0] || g > clipLevels[1] || b > clipLevels[2];
        float const rc = r > clipLevels[0] ? clipLevels[0] : r;
        float const gc = g > clipLevels[1] ? clipLevels[1] : g;
        float const bc = b > clipLevels[2] ? clipLevels[2] : b;
        float R = m[0] * rc + m[1] * gc + m[2] * bc;
        float G = m[3] * rc + m[4] * gc + m[5] * bc;
        float B = m[6] * rc + m[7] * gc + m[8] * bc;
        // Negative results are removed before the brightness is measured, so actual describes the
        // values that will be stored.
        R = R > 0.0f ? R : 0.0f;
        G = G > 0.0f ? G : 0.0f;
        B = B > 0.0f ? B : 0.0f;
        if (clipped)
        {
            // With an identity matrix and clip levels of 1, input (2, 0.5, 0.5) gives target 0.95
            // and actual 0.65. The factor 1.46 turns (1, 0.5, 0.5) into about (1.46, 0.73, 0.73),
            // so results may exceed the clip level.
            float const target = u * r + v * g + t * b;
            float const actual = 0.3f * R + 0.6f * G + 0.1f * B;
            // A black result has no brightness to scale; leave it black
            // rather than divide by zero.
            if (actual > 0.0f)
            {
                float const s = target / actual;
                R *= s;
                G *= s;
                B *= s;
            }
        }
        outRed[i] = R;
        outGreen[i] = G;
        outBlue[i] = B;
    }
}

}  // namespace FilmSimulatorUtils
