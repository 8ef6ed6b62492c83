/*
 * Draws a grey picture of one sharpening setting into a float tile. RenderSharpenPreview copies
 * the first channel of the denoised image into a luminance plane larger than the tile, blurs a
 * copy of it, lets the helper for the key overwrite the luminance, and writes the result to three
 * channels of the tile. The helpers work in place, and for the masking preview the edge mask is
 * computed from the luminance before that is overwritten.
 */
#include "SharpenPreview.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "DummyAbortTester.h"
#include "DummyProgressUpdateSink.h"
#include "FastGaussianBlur.h"
#include "FourCharCode.h"
#include "ProgressUpdateSink.h"

#include <algorithm>
#include <cmath>

namespace SharpenPreview {

namespace {

// Calls f with a reference to each sample and its plane coordinates. The coordinates let f look up
// the same pixel in a second plane whose strides differ; that plane must cover this one's area.
template <typename F>
void ForEachSample(SingleChannelImage<float>& plane, F f)
{
    for (int y = plane.area.top; y < plane.area.bottom; ++y)
    {
        float* p = plane.SampleAt(plane.area.left, y);
        for (int x = plane.area.left; x < plane.area.right; ++x, p += plane.pixelStep)
            f(*p, x, y);
    }
}

// Smoothstep of the gradient length: 0 in flat areas, 1 from the threshold up, and at half the
// threshold (3 - 1) * 0.25 = 0.5. The offset then lifts the whole curve before clamping. threshold
// must be above 0, because it divides.
float MaskFromGradient(float gx, float gy, float threshold, float offset)
{
    float const g = std::sqrt(gx * gx + gy * gy);
    float mask = 1.0f;
    if (!(g > threshold))
    {
        float const t = g / threshold;
        mask = (3.0f - 2.0f * t) * t * t;
    }
    return std::clamp(mask + offset, 0.0f, 1.0f);
}

}  // namespace

void ShowAmountPreview(SingleChannelImage<float>& luminance, SingleChannelImage<float> const& blurred, float amount)
{
    // With Y 0.6, blurred 0.5 and amount 1.5 the result is 0.6 + 0.1 * 1.5 = 0.75.
    ForEachSample(luminance, [&](float& y, int px, int py) {
        y = std::clamp(y + (y - *blurred.SampleAt(px, py)) * amount, 0.0f, 1.0f);
    });
}

void ShowRadiusPreview(SingleChannelImage<float>& luminance, SingleChannelImage<float> const& blurred)
{
    // Flat areas come out as 0.5; a difference of +0.1 gives 0.65, and differences beyond a third
    // either way saturate.
    ForEachSample(luminance, [&](float& y, int px, int py) {
        y = std::clamp((y - *blurred.SampleAt(px, py)) * 1.5f + 0.5f, 0.0f, 1.0f);
    });
}

void ShowMaskPreview(SingleChannelImage<float>& luminance, SingleChannelImage<float> const& mask)
{
    ForEachSample(luminance, [&](float& y, int px, int py) { y = std::clamp(*mask.SampleAt(px, py), 0.0f, 1.0f); });
}

void MaskThresholdAndOffset(float m, float& threshold, float& offset)
{
    // For m in 0..1. The branches meet at m = 0.1, where both give threshold 0.01 and offset 0, so
    // the mask does not jump as the setting moves.
    if (m <= 0.1f)
    {
        // At m = 0 this is 0.0525 / -0.05 + 1.05 = 0, so the offset is 1 and the mask is 1
        // everywhere. At m = 0.05 it is about 0.955, which leaves an offset of only about 0.045.
        float const e = 0.0525f / (m / -0.1f + 1.0f - 1.05f) + 1.05f;
        offset = 1.0f - std::clamp(e, 0.0f, 1.0f);
        threshold = 0.01f;
    }
    else
    {
        // Rises from 0.01 to 0.451 at m = 1, so ever stronger edges are needed for a full mask.
        threshold = (m - 0.1f) * 0.49f + 0.01f;
        offset = 0.0f;
    }
}

float EdgeMaskAt(SingleChannelImage<float> const& plane, int x, int y, float threshold, float offset)
{
    IntRect const& a = plane.area;
    auto at = [&](int px, int py) {
        return *plane.SampleAt(std::clamp(px, a.left, a.right - 1), std::clamp(py, a.top, a.bottom - 1));
    };
    // The weights 0.1875, 0.625 and 0.1875 sum to 1 across the edge, and the difference spans two
    // pixels: a ramp of 0.1 per pixel gives gx = 0.2.
    float const gx = 0.625f * (at(x + 1, y) - at(x - 1, y)) +
                     0.1875f * (at(x + 1, y - 1) + at(x + 1, y + 1) - at(x - 1, y - 1) - at(x - 1, y + 1));
    float const gy = 0.625f * (at(x, y + 1) - at(x, y - 1)) +
                     0.1875f * (at(x - 1, y + 1) + at(x + 1, y + 1) - at(x - 1, y - 1) - at(x + 1, y - 1));
    return MaskFromGradient(gx, gy, threshold, offset);
}

// Gives the same values as EdgeMaskAt, which handles the border where neighbours need clamping;
// inner pixels use direct pointer steps. The weights in both places must stay equal, or a seam
// appears at the border. mask must not be plane itself, because later pixels still read the
// unmodified neighbours.
void ComputeEdgeMask(SingleChannelImage<float> const& plane, SingleChannelImage<float>& mask, float threshold,
                     float offset)
{
    IntRect const& a = plane.area;
    for (int y = a.top; y < a.bottom; ++y)
    {
        bool const innerRow = y > a.top && y < a.bottom - 1;
        for (int x = a.left; x < a.right; ++x)
        {
            if (!innerRow || x == a.left || x == a.right - 1)
            {
                *mask.SampleAt(x, y) = EdgeMaskAt(plane, x, y, threshold, offset);
                continue;
            }
            float const* up = plane.SampleAt(x, y - 1);
            float const* mid = plane.SampleAt(x, y);
            float const* down = plane.SampleAt(x, y + 1);
            int64_t const s = plane.pixelStep;
            float const gx = 0.625f * (mid[s] - mid[-s]) + 0.1875f * (up[s] + down[s] - up[-s] - down[-s]);
            float const gy = 0.625f * (down[0] - up[0]) + 0.1875f * (down[-s] + down[s] - up[-s] - up[s]);
            *mask.SampleAt(x, y) = MaskFromGradient(gx, gy, threshold, offset);
        }
    }
}

void RenderSharpenPreview(BFImageBuffer const& denoised, BFImageBuffer& tile, int key, ProgressUpdateSink& progress,
                          AbortTester& abort, float amount, float radius, float masking)
{
    // The margin covers the blur's reach plus one pixel for the gradient, so that tile edges are
    // computed from real neighbours wherever the image has them.
    IntRect const area = tile.area.Expanded(FastGaussianBlur::tapCount(radius) + 1).Intersection(denoised.area);
    // Samples are accessed as floats below; with other sizes or no overlap the tile stays
    // untouched.
    if (area.IsEmpty() || denoised.bytesPerSample != 4 || tile.bytesPerSample != 4)
        return;
    SingleChannelImage<float> luminance(area);
    for (int y = area.top; y < area.bottom; ++y)
    {
        float const* in = TypedSample<float>(denoised, area.left, y, 0);
        float* out = luminance.SampleAt(area.left, y);
        for (int x = area.left; x < area.right; ++x, in += denoised.pixelStep, out += luminance.pixelStep)
            *out = *in;
    }
    abort.ThrowIfAbortRequested();
    progress.UpdateProgress(0.1);

    SingleChannelImage<float> blurred(area);
    blurred.CopyFrom(luminance);
    {
        FastGaussianBlur blur;
        blur.setup(area, 1, radius, radius);
        // The blur's own 0..1 progress is discarded, so the caller sees just the steps 0.1, 0.5,
        // 0.9 and 1.0.
        DummyProgressUpdateSink ignored;
        blur.apply(blurred, abort, ignored, 0.0, 1.0);
    }
    progress.UpdateProgress(0.5);

    // An unknown key matches no branch, and the tile then shows the plain luminance.
    if (key == fourCharCode("PVsa"))
        ShowAmountPreview(luminance, blurred, amount);
    else if (key == fourCharCode("PVsr"))
        ShowRadiusPreview(luminance, blurred);
    else if (key == fourCharCode("PVsm"))
    {
        float threshold = 0.0f;
        float offset = 0.0f;
        MaskThresholdAndOffset(masking, threshold, offset);
        SingleChannelImage<float> mask(area);
        ComputeEdgeMask(luminance, mask, threshold, offset);
        if (radius >= 0.01f)
        {
            FastGaussianBlur blur;
            blur.setup(area, 1, radius, radius);
            DummyAbortTester never;
            DummyProgressUpdateSink ignored;
            blur.apply(mask, never, ignored, 0.0, 1.0);
            blur.releaseBuffers();
        }
        ShowMaskPreview(luminance, mask);
    }
    abort.ThrowIfAbortRequested();
    progress.UpdateProgress(0.9);

    // Only the part of the tile that the image covers is written. The tile needs at least three
    // channels; a fourth is left as it was.
    IntRect const out = tile.area.Intersection(area);
    int64_t const tc = tile.channelStep;
    for (int y = out.top; y < out.bottom; ++y)
    {
        float const* in = luminance.SampleAt(out.left, y);
        float* p = TypedSample<float>(tile, out.left, y, 0);
        for (int x = out.left; x < out.right; ++x, in += luminance.pixelStep, p += tile.pixelStep)
            p[0] = p[tc] = p[2 * tc] = *in;
    }
    progress.UpdateProgress(1.0);
}

}  // namespace SharpenPreview
