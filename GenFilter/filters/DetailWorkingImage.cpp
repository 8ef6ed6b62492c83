/*
 * Moves pixels between images, converting between R, G, B and Y, U, V on the way, and fills
 * borders the source does not reach. The image-to-image copiers test the sample formats, take the
 * overlap of the two areas in shared coordinates, then walk it row by row with each image's own
 * pixel and channel steps, so the two layouts may differ. The packed row conversion instead takes
 * bare pointers and picks a vector or scalar path at run time.
 */
#include "DetailWorkingImage.h"

#include "BFImageBuffer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <immintrin.h>

namespace DetailWorkingImage {

void PackedRgbRowToYuv(float const* in, float* out, float* luma, int count)
{
    // The wide version is built with AVX2 instructions, which a processor without them cannot
    // execute, so this test must come before the call.
    if (__builtin_cpu_supports("avx2"))
        PackedRgbRowToYuvWide(in, out, luma, count);
    else
        PackedRgbRowToYuvPlain(in, out, luma, 0, count);
}

void PackedRgbRowToYuvPlain(float const* in, float* out, float* luma, int begin, int count)
{
    for (int i = begin; i < count; ++i)
    {
        float y = 0.0f, u = 0.0f, v = 0.0f;
        RgbToYuv(in[3 * i], in[3 * i + 1], in[3 * i + 2], y, u, v);
        out[3 * i] = y;
        out[3 * i + 1] = u;
        out[3 * i + 2] = v;
        luma[i] = y;
    }
}

namespace
{

__attribute__((target("avx2"))) inline __m256 times(float k, __m256 x)
{
    return _mm256_mul_ps(_mm256_set1_ps(k), x);
}

}  // namespace

// Eight pixels are three vectors; each channel sits in every third lane of
// them, taken out by two blends and a lane permutation and put back the same
// way. Multiply and add one by one as RgbToYuv does (no fused multiply-add).
__attribute__((target("avx2"))) void PackedRgbRowToYuvWide(float const* in, float* out, float* luma, int count)
{
    // Lane numbers to read from: the blended reds arrive as pixels 0, 3, 6, 1, 4, 7, 2, 5, and
    // reading lanes 0, 3, 6, 1, 4, 7, 2, 5 of that gives pixels 0 to 7.
    __m256i const firstOrder = _mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5);
    __m256i const secondOrder = _mm256_setr_epi32(1, 4, 7, 2, 5, 0, 3, 6);
    __m256i const thirdOrder = _mm256_setr_epi32(2, 5, 0, 3, 6, 1, 4, 7);
    // The second order is not its own inverse, so the way back needs this one: green 0 came from
    // lane 1, hence entry 1 is 0.
    __m256i const secondBack = _mm256_setr_epi32(5, 0, 3, 6, 1, 4, 7, 2);
    int i = 0;
    for (; i + 8 <= count; i += 8)
    {
        float const* p = in + 3 * i;
        // The 24 inputs of a pass are loaded before its first store to out, which is what lets out
        // be in.
        __m256 const a = _mm256_loadu_ps(p);
        __m256 const b = _mm256_loadu_ps(p + 8);
        __m256 const d = _mm256_loadu_ps(p + 16);
        // Bits set in a mask choose the second operand: 0x92 takes lanes 1, 4 and 7 of b, 0x24
        // takes lanes 2 and 5 of d, and lanes 0, 3 and 6 stay from a.
        __m256 const r = _mm256_permutevar8x32_ps(_mm256_blend_ps(_mm256_blend_ps(a, b, 0x92), d, 0x24), firstOrder);
        __m256 const g = _mm256_permutevar8x32_ps(_mm256_blend_ps(_mm256_blend_ps(a, b, 0x24), d, 0x49), secondOrder);
        __m256 const bl = _mm256_permutevar8x32_ps(_mm256_blend_ps(_mm256_blend_ps(a, b, 0x49), d, 0x92), thirdOrder);
        __m256 const y = _mm256_add_ps(_mm256_add_ps(times(0.299f, r), times(0.587f, g)), times(0.114f, bl));
        __m256 const u = _mm256_add_ps(_mm256_sub_ps(times(-0.147f, r), times(0.289f, g)), times(0.436f, bl));
        __m256 const v = _mm256_sub_ps(_mm256_sub_ps(times(0.615f, r), times(0.515f, g)), times(0.1f, bl));
        _mm256_storeu_ps(luma + i, y);
        // Back in the lanes they came from: the first and third orders are
        // their own inverses.
        __m256 const ty = _mm256_permutevar8x32_ps(y, firstOrder);
        __m256 const tu = _mm256_permutevar8x32_ps(u, secondBack);
        __m256 const tv = _mm256_permutevar8x32_ps(v, thirdOrder);
        float* const o = out + 3 * i;
        _mm256_storeu_ps(o, _mm256_blend_ps(_mm256_blend_ps(ty, tu, 0x92), tv, 0x24));
        _mm256_storeu_ps(o + 8, _mm256_blend_ps(_mm256_blend_ps(ty, tu, 0x24), tv, 0x49));
        _mm256_storeu_ps(o + 16, _mm256_blend_ps(_mm256_blend_ps(ty, tu, 0x49), tv, 0x92));
    }
    // With 19 pixels the loop above stops at i = 16 and the last three are done here; with fewer
    // than eight the whole row is.
    PackedRgbRowToYuvPlain(in, out, luma, i, count);
}

IntRect CommonArea(BFImageBuffer const& from, BFImageBuffer const& to, IntRect const& limit)
{
    IntRect area = from.area.Intersection(to.area);
    if (!limit.IsEmpty() && limit.Area() >= 2)
        area.Intersect(limit);
    return area;
}

void CopyWorkingImage(BFImageBuffer const& from, BFImageBuffer& to, IntRect const& limit)
{
    if (from.bytesPerSample != 4 || to.bytesPerSample != 4)
        return;
    IntRect const area = CommonArea(from, to, limit);
    if (area.IsEmpty())
        return;
    // Channels that only `to` has keep what they held.
    int const n = std::min(to.organization.totalChannels, from.organization.totalChannels);
    for (int y = area.top; y < area.bottom; ++y)
    {
        float const* in = TypedSample<float>(from, area.left, y, 0);
        float* out = TypedSample<float>(to, area.left, y, 0);
        for (int x = area.left; x < area.right; ++x)
        {
            for (int c = 0; c < n; ++c)
                out[c * to.channelStep] = in[c * from.channelStep];
            in += from.pixelStep;
            out += to.pixelStep;
        }
    }
}

void ConvertYuvToRgb(BFImageBuffer const& from, BFImageBuffer& to, IntRect const& limit)
{
    if (from.bytesPerSample != 4 || to.bytesPerSample != 4 || from.organization.totalChannels < 3 ||
        to.organization.totalChannels < 3)
        return;
    IntRect const area = CommonArea(from, to, limit);
    if (area.IsEmpty())
        return;
    int64_t const fc = from.channelStep;
    int64_t const tc = to.channelStep;
    for (int y = area.top; y < area.bottom; ++y)
    {
        float const* in = TypedSample<float>(from, area.left, y, 0);
        float* out = TypedSample<float>(to, area.left, y, 0);
        for (int x = area.left; x < area.right; ++x)
        {
            YuvToRgb(in[0], in[fc], in[2 * fc], out[0], out[tc], out[2 * tc]);
            in += from.pixelStep;
            out += to.pixelStep;
        }
    }
}

void WriteWorkingImage(BFImageBuffer const& working, BFImageBuffer& to, IntRect const& limit, bool clamp)
{
    if (working.bytesPerSample != 4 || (to.bytesPerSample != 2 && to.bytesPerSample != 4))
        return;
    IntRect const area = CommonArea(working, to, limit);
    if (area.IsEmpty())
        return;
    // A fourth channel of the target is left untouched, and a target with one or two channels
    // takes just those.
    int const n = std::min({3, working.organization.totalChannels, to.organization.totalChannels});
    for (int y = area.top; y < area.bottom; ++y)
    {
        float const* in = TypedSample<float>(working, area.left, y, 0);
        if (to.bytesPerSample == 2)
        {
            uint16_t* out = TypedSample<uint16_t>(to, area.left, y, 0);
            for (int x = area.left; x < area.right; ++x)
            {
                for (int c = 0; c < n; ++c)
                {
                    // Scales and rounds: 0.5 gives 16384 and 1.0 gives 32768, while 1.2 gives
                    // 39322, which the next line cuts to 32768.
                    float const v = std::floor(in[c * working.channelStep] * 32768.0f + 0.5f);
                    // The range is cut while the value is still a float, since converting one that
                    // does not fit uint16_t is undefined; a NaN fails v > 0 and becomes 0.
                    out[c * to.channelStep] = uint16_t(v > 0.0f ? std::min(v, 32768.0f) : 0.0f);
                }
                in += working.pixelStep;
                out += to.pixelStep;
            }
        }
        else
        {
            float* out = TypedSample<float>(to, area.left, y, 0);
            for (int x = area.left; x < area.right; ++x)
            {
                for (int c = 0; c < n; ++c)
                {
                    float const v = in[c * working.channelStep];
                    out[c * to.channelStep] = clamp ? std::clamp(v, 0.0f, 1.0f) : v;
                }
                in += working.pixelStep;
                out += to.pixelStep;
            }
        }
    }
}

// The caller must pass a float image with at least three channels, as no format is tested here. A
// rowStep above rect's width leaves the gap at the end of a row untouched.
void RgbRectToLuma(BFImageBuffer const& from, IntRect const& rect, float* out, int64_t rowStep)
{
    int64_t const c = from.channelStep;
    for (int y = rect.top; y < rect.bottom; ++y, out += rowStep)
    {
        float const* in = TypedSample<float>(from, rect.left, y, 0);
        float* row = out;
        for (int x = rect.left; x < rect.right; ++x, in += from.pixelStep)
        {
            float u = 0.0f, v = 0.0f;
            RgbToYuv(in[0], in[c], in[2 * c], *row++, u, v);
        }
    }
}

void ConvertRgbToYuv(BFImageBuffer const& source, BFImageBuffer& work)
{
    if (source.bytesPerSample != 4 || work.bytesPerSample != 4 || source.organization.totalChannels < 3 ||
        work.organization.totalChannels < 3)
        return;
    IntRect const valid = work.area.Intersection(source.area);
    int64_t const sc = source.channelStep;
    int64_t const wc = work.channelStep;
    for (int y = valid.top; y < valid.bottom; ++y)
    {
        float const* in = TypedSample<float>(source, valid.left, y, 0);
        float* out = TypedSample<float>(work, valid.left, y, 0);
        for (int x = valid.left; x < valid.right; ++x)
        {
            RgbToYuv(in[0], in[sc], in[2 * sc], out[0], out[wc], out[2 * wc]);
            in += source.pixelStep;
            out += work.pixelStep;
        }
    }
    // Must follow the conversion, because it repeats pixels already turned into Y, U, V. With no
    // overlap at all, ExtendEdges returns at once and work keeps its old contents.
    if (!(valid == work.area))
        ExtendEdges(work, valid);
}

void ExtendEdges(BFImageBuffer& work, IntRect const& validArea)
{
    // Cutting to work's area keeps the border pixels read below inside the image, even if the
    // caller's area is larger.
    IntRect const valid = validArea.Intersection(work.area);
    if (valid.IsEmpty() || work.bytesPerSample != 4)
        return;
    int const n = work.organization.totalChannels;
    int64_t const wc = work.channelStep;
    auto copyPixel = [&](int fromX, int fromY, int toX, int toY) {
        float const* in = TypedSample<float>(work, fromX, fromY, 0);
        float* out = TypedSample<float>(work, toX, toY, 0);
        for (int c = 0; c < n; ++c)
            out[c * wc] = in[c * wc];
    };
    for (int y = valid.top; y < valid.bottom; ++y)
    {
        // With work columns 0 to 9 and valid columns 2 to 7, columns 0 and 1 repeat column 2, and
        // columns 8 and 9 repeat column 7.
        for (int x = work.area.left; x < valid.left; ++x)
            copyPixel(valid.left, y, x, y);
        for (int x = valid.right; x < work.area.right; ++x)
            copyPixel(valid.right - 1, y, x, y);
    }
    // Runs after the side columns are filled, because it copies the full width of row valid.top;
    // the corners thus take valid's corner pixel. In the other order they would copy side pixels
    // not yet filled.
    for (int y = work.area.top; y < valid.top; ++y)
        for (int x = work.area.left; x < work.area.right; ++x)
            copyPixel(x, valid.top, x, y);
    for (int y = valid.bottom; y < work.area.bottom; ++y)
        for (int x = work.area.left; x < work.area.right; ++x)
            copyPixel(x, valid.bottom - 1, x, y);
}

}  // namespace DetailWorkingImage
