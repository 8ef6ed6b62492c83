/*
 * Builds one tile of the focus effects in a private float buffer that covers the tile plus a
 * margin. Colour is premultiplied by alpha first; then halation, focus blur and sharpening run in
 * that order, each on the previous one's result, and the tile is copied out and unpremultiplied.
 * The three effects share gaussianBlurChannels, which blurs plane by plane. focusMargin has to
 * predict the reach of those blurs, so its conditions and sigma floors must change together with
 * those in applyHalation and applyFocus.
 */
#include "FilmSimulatorFocus.h"

#include "AbortTester.h"
#include "AlphaPremultiply.h"
#include "BFImageBuffer.h"
#include "EditValue.h"
#include "FastGaussianBlur.h"
#include "FilmSimulatorVignette.h"
#include "FocusEffectParameters.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "ProgressRange.h"
#include "RenderParameters.h"
#include "SingleChannelImage.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace FilmSimulatorUtils
{

namespace {

constexpr float kMinimumBlurSigma = 0.35f;
constexpr float kMinimumSharpenSigma = 0.4f;
// The soft threshold's transition is +-50/255 wide.
constexpr float kThresholdHalfWidth = 10.0f / 51.0f;

// Rises from 0 at u = 0 through 0.5 at u = 0.5 to 1 at u = 1, flat at both ends. It does not
// clamp, so callers must keep u within 0..1.
float smoothstep01(float u)
{
    return (3.0f - 2.0f * u) * u * u;
}

// NaN comes out as 0, because std::max returns its first argument when the comparison fails.
float clamp01(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}

// Soft switch on the size of delta, whatever its sign: 0.5 exactly at the threshold, 0 or 1 once
// |delta| is more than the half width away. With threshold 0.1 and delta 0.3, a is 0.2, just past
// 0.196, so the weight is 1.
float thresholdWeight(float delta, float threshold)
{
    const float a = std::fabs(delta) - threshold;
    if (a < -kThresholdHalfWidth)
        return 0.0f;
    if (a > kThresholdHalfWidth)
        return 1.0f;
    return smoothstep01((a + kThresholdHalfWidth) / (2.0f * kThresholdHalfWidth));
}

// Asked by both focusMargin and applyFocus, so the margin includes the sharpening blur exactly
// when that blur runs.
bool sharpeningActive(MediaParams const& params)
{
    return EditValue::readBool(params, fourCharCode("FOen"))
           && EditValue::readDouble(params, fourCharCode("CFsa")) > 0.001;
}

// The colour channels an effect works on: R, G, B for RGB, the first
// sample otherwise.
int effectChannels(PixelOrganization const& org)
{
    return org.colorModel == ColorModelRGB ? std::min(3, org.colorChannels) : 1;
}

BFImageBufferPtr floatCopy(BFImageBuffer const& image, PixelOrganization const& org, IntRect const& area)
{
    auto copy = std::make_shared<BFImageBuffer>(org, area, 4);
    copy->CopyFrom(area, image);
    return copy;
}

// Hands op a pointer to the pixel's first colour sample, so p[c] is colour channel c even when the
// colour does not start at sample 0.
template <typename Op>
void forEachPixel(BFImageBuffer const& image, Op op)
{
    const int start = image.organization.ColorStart();
    for (int y = image.area.top; y < image.area.bottom; ++y)
        for (int x = image.area.left; x < image.area.right; ++x)
            op(x, y, TypedSample<float>(image, x, y, start));
}

}  // namespace

bool isFocusActive(MediaParams const& params)
{
    if (!EditValue::readBool(params, fourCharCode("FOen")))
        return false;
    return focusBlurActive(params) || EditValue::readDouble(params, fourCharCode("CFsa")) > 0.0
           || EditValue::readInt(params, fourCharCode("IRho")) > 0;
}

int halationMargin(RenderParameters const& renderParameters)
{
    const float sigma = infraredHalationRadius(*renderParameters.params, effectImageRect(renderParameters));
    return int(std::floor(3.0f * sigma + 0.5f));
}

// The reaches are added, not maximised, because the effects are chained: a sharpened pixel needs
// blurred neighbours, which in turn need neighbours that already carry their glow.
int focusMargin(RenderParameters const& renderParameters)
{
    MediaParams const& params = *renderParameters.params;
    const IntRect image = effectImageRect(renderParameters);
    // The sigmas the blurs actually run with, so that a tile never reads
    // less than it needs.
    const float blur = focusBlurActive(params) ? std::max(focusBlurRadius(params, image), kMinimumBlurSigma) : 0.0f;
    const float sharpen = sharpeningActive(params)
                              ? std::max(focusSharpenRadius(params, image).first, kMinimumSharpenSigma)
                              : 0.0f;
    const bool halation = EditValue::readBool(params, fourCharCode("IRen"))
                          && EditValue::readInt(params, fourCharCode("IRho")) >= 1;
    const float glow = halation ? infraredHalationRadius(params, image) : 0.0f;
    int margin = 0;
    // An inactive effect left its sigma at 0 and adds nothing. The 0.01 limit is the one below
    // which gaussianBlurChannels returns without blurring.
    for (float sigma : {blur, sharpen, glow})
        if (sigma >= 0.01f)
            margin += FastGaussianBlur::tapCount(sigma);
    return margin;
}

// p points at the first colour sample, not at the start of the pixel; applyFocus adds ColorStart()
// before calling.
float pixelBrightness(PixelOrganization const& org, float const* p)
{
    switch (int(org.colorModel)) {
    case ColorModelRGB:
        return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
    case 1: // HSB
        return p[2];
    case ColorModelCMYK:
        return (0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2]) * p[3];
    case ColorModelLab:
        return p[0];
    case ColorModelGray:
    case ColorModelDuotone:
        return p[0];
    default:
        return 0.0f;
    }
}

void scalePixelBrightness(PixelOrganization const& org, float const* from, float* to, float ratio)
{
    const int n = org.colorChannels;
    // Start from a plain copy, since in applyFocus `to` still holds blurred values that would
    // otherwise survive in the channels the model does not scale. Alpha is not among these
    // channels and stays the caller's job.
    for (int c = 0; c < n; ++c)
        to[c] = from[c];
    switch (int(org.colorModel)) {
    case ColorModelRGB:
        for (int c = 0; c < std::min(3, n); ++c)
            to[c] = from[c] * ratio;
        break;
    case 1: // HSB
        if (n > 2)
            to[2] = from[2] * ratio;
        break;
    case ColorModelCMYK:
        for (int c = 0; c < std::min(4, n); ++c)
            to[c] = from[c] * ratio;
        break;
    case ColorModelLab:
    case ColorModelGray:
    case ColorModelDuotone:
        if (n > 0)
            to[0] = from[0] * ratio;
        break;
    default:
        break;
    }
}

// Copies one channel at a time into a plane, blurs it and writes it back. The loop covers
// totalChannels, alpha included, whatever channelCount says; that value goes only to the blur's
// setup.
void gaussianBlurChannels(BFImageBuffer& image,
                          IntRect const& area,
                          int channelCount,
                          AbortTester& abortTester,
                          ProgressUpdateSink& progress,
                          float sigmaX,
                          float sigmaY,
                          double progressFrom,
                          double progressTo)
{
    if (sigmaX < 0.01f && sigmaY < 0.01f)
        return;
    if (image.bytesPerSample != 4)
        throw std::invalid_argument("channel blur needs float samples");
    // Samples outside this overlap are neither read nor changed, so the caller must supply an area
    // that already includes the margin.
    const IntRect blurArea = area.Intersection(image.area);
    if (blurArea.IsEmpty())
        return;
    FastGaussianBlur blur;
    blur.setup(blurArea, channelCount, sigmaX, sigmaY);
    SingleChannelImage<float> plane(blurArea);
    const int channels = image.organization.totalChannels;
    for (int c = 0; c < channels; ++c) {
        // Every channel gets an equal share of the range: with four channels and a range of 0 to
        // 1, channel 1 reports from 0.25 to 0.5.
        const double from = progressFrom + (progressTo - progressFrom) * c / channels;
        const double to = progressFrom + (progressTo - progressFrom) * (c + 1) / channels;
        for (int y = blurArea.top; y < blurArea.bottom; ++y)
            for (int x = blurArea.left; x < blurArea.right; ++x)
                *plane.SampleAt(x, y) = *TypedSample<float>(image, x, y, c);
        blur.apply(plane, abortTester, progress, from, to);
        for (int y = blurArea.top; y < blurArea.bottom; ++y)
            for (int x = blurArea.left; x < blurArea.right; ++x)
                *TypedSample<float>(image, x, y, c) = *plane.SampleAt(x, y);
    }
    blur.releaseBuffers();
}

// Makes the glow from a copy that keeps only the highlights, blurs that copy and screens it back.
// The image is changed in the last pixel loop, after the blur has finished.
void applyHalation(RenderParameters const& renderParameters,
                   std::shared_ptr<ProgressUpdateSink> const& progress,
                   BFImageBuffer& image)
{
    MediaParams const& params = *renderParameters.params;
    AbortTester& abortTester = *renderParameters.abortTester;
    const int opacity = EditValue::readInt(params, fourCharCode("IRho"));
    // Progress is completed even with nothing to do, so a caller waiting for 1.0 still gets it.
    if (!EditValue::readBool(params, fourCharCode("IRen")) || opacity < 1 || image.area.IsEmpty()) {
        if (progress)
            progress->UpdateProgress(1.0);
        return;
    }
    if (image.bytesPerSample != 4)
        throw std::invalid_argument("halation needs float samples");

    auto glow = floatCopy(image, image.organization, image.area);
    const float spread = float(std::clamp(EditValue::readDouble(params, fourCharCode("IRhg")), 1.0, 100.0));
    // A larger spread lets darker tones glow: spread 1 gives 0.695, 50 gives 0.45 and 100 gives
    // 0.2. The clamp on spread keeps 1 - threshold at 0.3 or more, so the division below cannot
    // meet zero.
    const float threshold = 0.7f - spread * 0.01f * 0.5f;
    abortTester.ThrowIfAbortRequested();

    const int channels = effectChannels(image.organization);
    forEachPixel(*glow, [&](int, int, float* p) {
        for (int c = 0; c < channels; ++c) {
            const float v = p[c];
            // Values are cut to 0 or 1 outside the ramp because smoothstep01 does not clamp. At
            // threshold 0.45 a value of 0.725 lies halfway up the ramp and becomes 0.5.
            p[c] = v < threshold ? 0.0f : v > 1.0f ? 1.0f : smoothstep01((v - threshold) / (1.0f - threshold));
        }
    });

    ProgressRange range(progress, 0.0, 1.0);
    const float sigma = infraredHalationRadius(params, effectImageRect(renderParameters));
    gaussianBlurChannels(*glow, glow->area, 1, abortTester, range, sigma, sigma, 0.0, 1.0);

    const float strength = float(opacity) * 0.01f;
    forEachPixel(image, [&](int x, int y, float* p) {
        float const* g = TypedSample<float>(*glow, x, y, image.organization.ColorStart());
        for (int c = 0; c < channels; ++c) {
            const float amount = clamp01(g[c] * strength);
            // Moves the sample towards 1 by the given share, so a value within 0..1 cannot
            // overshoot: 0.4 with amount 0.5 becomes 0.7.
            p[c] += (1.0f - p[c]) * amount;
        }
    });
    abortTester.ThrowIfAbortRequested();
    if (progress)
        progress->UpdateProgress(1.0);
}

void applyFocus(RenderParameters const& renderParameters,
                std::shared_ptr<ProgressUpdateSink> const& progress,
                BFImageBuffer const& source,
                BFImageBuffer& destination,
                bool colourImage)
{
    MediaParams const& params = *renderParameters.params;
    AbortTester& abortTester = *renderParameters.abortTester;
    if (source.bytesPerSample != 4 || destination.bytesPerSample != 4)
        throw std::invalid_argument("focus effects need float samples");

    // Halation and focus blur report into the first half, sharpening into the second.
    auto firstHalf = std::make_shared<ProgressRange>(progress, 0.0, 0.5);
    auto secondHalf = std::make_shared<ProgressRange>(progress, 0.5, 1.0);
    const IntRect image = effectImageRect(renderParameters);

    const IntRect workArea = destination.area.Expanded(focusMargin(renderParameters)).Intersection(source.area);
    if (workArea.IsEmpty())
        return;
    PixelOrganization const& org = destination.organization;
    auto work = floatCopy(source, org, workArea);
    // Weights colour by alpha before any blur, so that the colour of transparent pixels does not
    // bleed into opaque ones. The unpremultiply at the end has to stay paired with this.
    premultiplyAlpha(*work);

    applyHalation(renderParameters, firstHalf, *work);

    const int start = org.ColorStart();
    if (focusBlurActive(params)) {
        auto blurred = floatCopy(*work, org, workArea);
        const float sigma = std::max(focusBlurRadius(params, image), kMinimumBlurSigma);
        gaussianBlurChannels(*blurred, workArea, 1, abortTester, *firstHalf, sigma, sigma, 0.0, 1.0);

        const float warp = float(EditValue::readInt(params, fourCharCode("CFlb"))) * 0.01f;
        const float opacity = focusBlurOpacity(params);
        // Centre and scale come from effectImageRect rather than from the work area, so the warp
        // is laid out over the image and not over the tile.
        const float cx = 0.5f * float(image.left + image.right);
        const float cy = 0.5f * float(image.top + image.bottom);
        const float scale = std::max(1.0f, float((image.right - image.left) + (image.bottom - image.top)) / 4.0f);
        const float f = 0.55f * warp + 0.05f;
        const bool linear = std::fabs(0.5f - f) < 0.00001f;
        // The curve used below gives 0 at d = 0, 1 - f at d = 0.5 and 1 at d = 1. Warp 1 gives f =
        // 0.6 and e = -2, so d = 0.5 yields -2 + 6 / 2.5 = 0.4. At f = 0.5 the curve is a straight
        // line and this division would be by zero, hence the linear case.
        const float e = linear ? 0.0f : (1.0f - f) * 0.5f / (0.5f - f);
        for (int y = workArea.top; y < workArea.bottom; ++y) {
            for (int x = workArea.left; x < workArea.right; ++x) {
                float weight = opacity;
                if (warp != 0.0f) {
                    const float dx = (float(x) - cx) / scale;
                    const float dy = (float(y) - cy) / scale;
                    // Distance from the centre, shifted by the warp. For a 6000 x 4000 image scale
                    // is 2500; at warp 1, d stays 0 up to about 707 pixels from the centre and
                    // reaches 1 at about 2475.
                    const float d = clamp01(std::sqrt(dx * dx + dy * dy) * std::sqrt(2.0f) + (0.1f - 0.5f * warp));
                    weight = (linear ? d : clamp01(e + (e - 1.0f) * e / (1.0f - d - e))) * opacity;
                }
                float* w = TypedSample<float>(*work, x, y, 0);
                float const* b = TypedSample<float>(*blurred, x, y, 0);
                // Alpha is blended with the same weight as the premultiplied colour, which keeps
                // the two consistent.
                for (int c = 0; c < org.totalChannels; ++c)
                    w[c] += (b[c] - w[c]) * weight;
            }
        }
        abortTester.ThrowIfAbortRequested();
    }

    if (sharpeningActive(params)) {
        // Taken after the focus blur, so sharpening works on the blurred result. From here
        // `original` holds the unsharpened pixels, while `work` becomes their blurred version and
        // is then overwritten with the output.
        auto original = floatCopy(*work, org, workArea);
        // A setting of 20 gives an amount of 1, and 100 gives 5.
        const float amount = float(EditValue::readDouble(params, fourCharCode("CFsa"))) * 0.01f * 5.0f;
        const float threshold = float(EditValue::readDouble(params, fourCharCode("CFst"))) * 0.01f;
        const float sigma = std::max(focusSharpenRadius(params, image).first, kMinimumSharpenSigma);
        gaussianBlurChannels(*work, workArea, 1, abortTester, *secondHalf, sigma, sigma, 0.0, 0.5);

        const bool brightnessOnly = colourImage && EditValue::readBool(params, fourCharCode("CFsl"));
        const IntRect& out = destination.area;
        const int height = std::max(1, out.bottom - out.top);
        for (int y = out.top; y < out.bottom; ++y) {
            secondHalf->UpdateProgress(0.5 + 0.5 * double(y - out.top) / height);
            for (int x = out.left; x < out.right; ++x) {
                float* w = TypedSample<float>(*work, x, y, 0);
                float const* o = TypedSample<float>(*original, x, y, 0);
                if (brightnessOnly) {
                    const float e = pixelBrightness(org, o + start);
                    const float b = pixelBrightness(org, w + start);
                    // Sharpens brightness and turns the result into a factor for the colour
                    // channels. With e = 0.8, b = 0.5, threshold 0.1 and amount 1 the weight is 1
                    // and the ratio 1.1 / 0.8 = 1.375. Zero brightness has no ratio, so such a
                    // pixel keeps its original colour.
                    const float ratio = e > 0.0f ? (e + thresholdWeight(e - b, threshold) * amount * (e - b)) / e : 1.0f;
                    scalePixelBrightness(org, o + start, w + start, ratio);
                    // Work still holds blurred alpha here, and scalePixelBrightness does not write
                    // it.
                    if (org.hasAlpha)
                        w[org.AlphaIndex()] = o[org.AlphaIndex()];
                } else {
                    for (int c = 0; c < org.totalChannels; ++c) {
                        const float delta = o[c] - w[c];
                        // Unsharp mask: the difference from the blurred value is added back,
                        // scaled by amount and faded out below the threshold. Alpha goes through
                        // the same step as the premultiplied colour.
                        w[c] = o[c] + thresholdWeight(delta, threshold) * amount * delta;
                    }
                }
            }
        }
    }
    // Only the tile leaves the buffer. After sharpening, the margin around it still holds blurred
    // pixels.
    destination.CopyFrom(destination.area, *work);

    unpremultiplyAlpha(destination);
    abortTester.ThrowIfAbortRequested();
    if (progress)
        progress->UpdateProgress(1.0);
}

}  // namespace FilmSimulatorUtils
