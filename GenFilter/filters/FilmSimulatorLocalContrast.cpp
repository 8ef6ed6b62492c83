/*
 * Raises or lowers local contrast by adding a scaled difference between the luma and an
 * edge-preserving smoothed luma to R, G and B. applyClarity prepares a working copy and the
 * settings, applyLocalContrast turns the amount into a strength and two sigmas, and
 * addLuminanceDetail has smoothLuminance build both planes before it adds their difference. One
 * LocalContrastSettings object travels down this chain and is modified on the way. When gpuValues
 * is set, the same chain runs on headers without pixels and just records numbers, so every step
 * must branch before it reads a sample.
 */
#include "FilmSimulatorLocalContrast.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "BasicPanelClarity.h"
#include "DetailWorkingImage.h"
#include "EditValue.h"
#include "FilmSimulatorDomainTransform.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"
#include "SingleChannelImage.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace FilmSimulatorUtils
{

namespace {

// 0 up to 0, 1 from 1; 2.8x - 5x^2 up to 0.2, then 0.8x + 0.2 (both 0.36 at 0.2).
float strengthCurve(float x)
{
    if (x <= 0.0f)
        return 0.0f;
    if (x >= 1.0f)
        return 1.0f;
    // The slopes agree at the joint too: 2.8 - 10 x 0.2 = 0.8, so the curve has no kink there.
    if (x <= 0.2f)
        return 2.8f * x - 5.0f * x * x;
    return 0.8f * x + 0.2f;
}

// Planes start at zero because extractLuma writes only where source and plane overlap. Filling
// goes row by row through SampleAt, which makes no assumption about the row stride.
std::shared_ptr<BFImageBuffer> makePlane(IntRect const& area, bool gpu)
{
    if (gpu)
        return makePlaceholderImage(area);
    auto plane = std::make_shared<SingleChannelImage<float>>(area);
    for (int y = area.top; y < area.bottom; ++y)
        std::fill_n(plane->SampleAt(area.left, y), area.right - area.left, 0.0f);
    return plane;
}

// Sum of absolute differences over channels [c0, c1); 0 for an empty range or when both positions
// are the same.
float sampleDistance(BFImageBuffer const& image, int x0, int y0, int x1, int y1, int c0, int c1)
{
    float sum = 0.0f;
    for (int c = c0; c < c1; ++c)
        sum += std::fabs(*TypedSample<float>(image, x1, y1, c) - *TypedSample<float>(image, x0, y0, c));
    return sum;
}

// A header that carries an area and a layout but no pixels: the buffer
// refuses null memory for a non-empty area, so the area is set afterwards.
// Nothing may read its samples.
std::shared_ptr<BFImageBuffer> headerWithoutMemory(IntRect const& area, int channels, PixelOrganization const& org)
{
    auto header = std::make_shared<BFImageBuffer>(nullptr, IntRect(), 0, 4, org);
    header->area = area;
    header->rowStride = area.IsEmpty() ? 0 : int64_t(area.right - area.left) * channels * int64_t(sizeof(float));
    return header;
}

}  // namespace

std::shared_ptr<BFImageBuffer> makePlaceholderImage(IntRect const& area)
{
    return headerWithoutMemory(area, 1, PixelOrganization::SingleChannel());
}

// The radius grows linearly with the size of the clarity, ignoring its sign: with limits 10 and
// 50, clarity 50 gives 30, and scale 2 halves that to 15. A scale below 1 counts as 1, so the
// radius is not enlarged.
float clarityRadius(MediaParams const& params, float scale, bool legacyBase)
{
    const float c = EffectiveClarity(params, legacyBase);
    const float minRadius = float(EditValue::readInt(params, fourCharCode("CCf1")));
    const float maxRadius = float(EditValue::readInt(params, fourCharCode("CCf2")));
    const float radius = ((std::fabs(c) * (maxRadius - minRadius)) / 100.0f + minRadius) / std::max(1.0f, scale);
    // NaN from a hostile edit falls to the minimum too.
    return radius >= 2.0f ? radius : 2.0f;
}

// Reads three consecutive samples from ColorStart() without checking the layout, so the source
// must have three interleaved colour channels.
void extractLuma(BFImageBuffer const& source, BFImageBuffer& luma)
{
    const IntRect area = luma.area.Intersection(source.area);
    const int start = source.organization.ColorStart();
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x) {
            float const* p = TypedSample<float>(source, x, y, start);
            *TypedSample<float>(luma, x, y, 0) = 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
        }
}

void domainTransformDerivatives(LocalContrastSettings& settings,
                                BFImageBuffer const& image,
                                BFImageBuffer& horizontal,
                                BFImageBuffer& vertical,
                                int firstChannel,
                                int endChannel)
{
    // Sets how strongly a difference lengthens the distance. Sigmas 20 and 0.1 give 200, so a luma
    // step of 0.05 gives a distance of 1 + 10 = 11, against 1 in a flat area. smoothLuminance has
    // clamped rangeSigma to at least 0.01, which keeps this division finite.
    const float ratio = settings.spatialSigma / settings.rangeSigma;
    if (settings.gpuValues) {
        settings.gpuValues->gradientScale = ratio;
        return;
    }
    const bool rgb = image.organization.colorModel == ColorModelRGB;
    const int c0 = rgb ? firstChannel : 0;
    // An image that is not RGB contributes its first channel at most, so the range 0 to 3 passed
    // for the luma plane shrinks to one channel.
    const int c1 = rgb ? std::min(endChannel, image.organization.totalChannels) : std::min(endChannel, 1);
    const int n = c1 > c0 ? c1 - c0 : 1;
    // Dividing by n averages the channels, so the result does not grow with their number. An empty
    // range gives scale 0 and a distance of 1 everywhere.
    const float scale = c1 > c0 ? ratio / float(n) : 0.0f;
    const IntRect& a = image.area;
    const int width = a.right - a.left;
    const int height = a.bottom - a.top;

    // Each distance belongs to the pair of pixels the smoothing passes blend:
    // (x - 1, x) and (y - 1, y). Weighting a pair by its neighbour's gradient
    // would let the smoothing leak one pixel across every edge.
    for (int y = a.top; y < a.bottom; ++y) {
        for (int x = a.left; x < a.right; ++x) {
            // The first column has no left neighbour and borrows the pair (x, x + 1). An image one
            // pixel wide compares the pixel with itself, which gives distance 1.
            const int from = width < 2 ? x : (x == a.left ? x : x - 1);
            const int to = width < 2 ? x : (x == a.left ? x + 1 : x);
            *TypedSample<float>(horizontal, x, y, 0)
                = 1.0f + scale * sampleDistance(image, from, y, to, y, c0, c1);
            const int above = height < 2 ? y : (y == a.top ? y : y - 1);
            const int below = height < 2 ? y : (y == a.top ? y + 1 : y);
            *TypedSample<float>(vertical, x, y, 0)
                = 1.0f + scale * sampleDistance(image, x, above, x, below, c0, c1);
        }
    }
}

void smoothLuminance(LocalContrastSettings& settings,
                     BFImageBuffer const& source,
                     BFImageBuffer& luma,
                     BFImageBuffer& smoothed)
{
    // The clamped values are written back, so the derivatives and the smoothing passes work with
    // the same numbers.
    settings.spatialSigma = std::clamp(settings.spatialSigma, 0.1f, 200.0f);
    settings.rangeSigma = std::clamp(settings.rangeSigma, 0.01f, 1.0f);
    settings.iterations = std::clamp(settings.iterations, 1, 10);
    const bool gpu = settings.gpuValues != nullptr;
    if (!gpu)
        extractLuma(source, luma);
    // In GPU mode these are headers without samples; the calls below record their values and leave
    // the pixels alone.
    auto horizontal = makePlane(luma.area, gpu);
    auto vertical = makePlane(luma.area, gpu);
    // Distances are measured on the unsmoothed luma, before the filter runs. The filter works in
    // place, so `smoothed` starts as a copy and `luma` stays intact for the subtraction in
    // addLuminanceDetail.
    domainTransformDerivatives(settings, luma, *horizontal, *vertical, 0, 3);
    if (!gpu)
        copyFloatRows(smoothed, luma, luma.area);
    domainTransformSmooth(settings, *horizontal, *vertical, smoothed, 0, 1);
}

// Source and destination may be the same buffer, as applyClarity passes them: the luma is
// extracted before the first write, and each output pixel reads just its own source pixel.
void addLuminanceDetail(float strength,
                        LocalContrastSettings& settings,
                        BFImageBuffer const& source,
                        BFImageBuffer& destination)
{
    const IntRect area = source.area;
    if (area.IsEmpty())
        return;
    const float k = strength / 100.0f;
    if (settings.gpuValues) {
        auto luma = makePlaceholderImage(area);
        auto smoothed = makePlaceholderImage(area);
        settings.gpuValues->strength = k;
        smoothLuminance(settings, source, *luma, *smoothed);
        return;
    }
    auto luma = makePlane(area, false);
    auto smoothed = makePlane(area, false);
    smoothLuminance(settings, source, *luma, *smoothed);

    const IntRect out = area.Intersection(destination.area);
    const int sourceStart = source.organization.ColorStart();
    const int destinationStart = destination.organization.ColorStart();
    for (int y = out.top; y < out.bottom; ++y)
        for (int x = out.left; x < out.right; ++x) {
            // Positive where a pixel is brighter than its smoothed surroundings; a negative k
            // reverses the effect and flattens the detail. With luma 0.6, smoothed 0.5 and k 0.5,
            // each channel gains 0.05. Adding the same amount to all three keeps the differences
            // between them, and the result is not clamped.
            const float detail = (*TypedSample<float>(*luma, x, y, 0) - *TypedSample<float>(*smoothed, x, y, 0)) * k;
            float const* in = TypedSample<float>(source, x, y, sourceStart);
            float* result = TypedSample<float>(destination, x, y, destinationStart);
            for (int c = 0; c < 3; ++c)
                result[c] = in[c] + detail;
        }
}

bool applyLocalContrast(float amount,
                        float radius,
                        LocalContrastSettings& settings,
                        BFImageBuffer const& source,
                        BFImageBuffer& destination)
{
    if (source.area.IsEmpty())
        return false;
    // The copy is skipped when both buffers share their data, because the picture is then already
    // in place.
    if (std::fabs(amount) < 0.01f) {
        if (!settings.gpuValues && source.data != destination.data)
            destination.CopyFrom(destination.area, source);
        return true;
    }
    // Negative amounts run at half the curve's input: 80 gives 0.84 of the scale, while -80 is
    // read at 0.4 and gives -0.52.
    const float strength = amount > 0.0f ? settings.strengthScale * strengthCurve(amount / 100.0f)
                                         : -settings.strengthScale * strengthCurve(amount / -200.0f);
    settings.iterations = 1;
    settings.spatialSigma = radius;
    // Moves linearly from the minimum at amount 0 to the maximum at 100: limits 0.1 and 0.5 give
    // 0.3 at amount 50 or -50. smoothLuminance later clamps it to 0.01..1.
    settings.rangeSigma = (settings.maxRangeSigma - settings.minRangeSigma) * std::fabs(amount) / 100.0f
                          + settings.minRangeSigma;
    addLuminanceDetail(strength, settings, source, destination);
    return true;
}

void applyClarity(RenderParameters const& renderParameters,
                  std::shared_ptr<ProgressUpdateSink> const& progress,
                  BFImageBuffer const& source,
                  BFImageBuffer& destination,
                  IntRect const& area,
                  bool legacyBase,
                  LocalContrastGpuValues* gpuValues)
{
    MediaParams const& params = *renderParameters.params;
    const float clarity = EffectiveClarity(params, legacyBase);
    // Destination is not written on this path and keeps whatever it held.
    if (!EditValue::readBool(params, fourCharCode("BScn")) || clarity == 0.0f) {
        if (progress)
            progress->UpdateProgress(1.0);
        return;
    }
    if (progress)
        progress->UpdateProgress(0.0);

    std::shared_ptr<BFImageBuffer> working;
    if (!gpuValues) {
        if (source.bytesPerSample != 4)
            throw std::invalid_argument("clarity needs float samples");
        renderParameters.abortTester->ThrowIfAbortRequested();
        // The effect runs in place on this copy, so the source is not modified while it is being
        // worked on.
        working = std::make_shared<BFImageBuffer>(source.organization, area, 4);
        working->CopyFrom(area, source);
    } else {
        working = headerWithoutMemory(area, source.organization.totalChannels, source.organization);
    }

    LocalContrastSettings settings;
    settings.gpuValues = gpuValues;
    settings.minRadius = float(EditValue::readInt(params, fourCharCode("CCf1")));
    settings.maxRadius = float(EditValue::readInt(params, fourCharCode("CCf2")));
    settings.minRangeSigma = float(EditValue::readDouble(params, fourCharCode("CCf3")));
    settings.maxRangeSigma = float(EditValue::readDouble(params, fourCharCode("CCf4")));
    settings.strengthScale = float(EditValue::readInt(params, fourCharCode("CCf6")));
    // The table feeds the weights of the CPU passes; GPU mode changes no pixels and needs none.
    if (!gpuValues)
        settings.fillDecayTable();

    IntRect const& full = renderParameters.fullSourceArea;
    const int maxSide = full.IsEmpty() ? 0 : std::max(full.right - full.left, full.bottom - full.top);
    const float renderScale = std::max(1.0f, float(renderParameters.inverseScale));
    // Expresses the radius relative to a 7000-pixel long side and the current render scale. A long
    // side of 3500 at inverseScale 2 gives 2 x 2 = 4, so the radius is divided by 4. With an empty
    // full area only the render scale counts.
    const float scale = maxSide > 0 ? (7000.0f / float(maxSide)) * renderScale : renderScale;
    const float radius = clarityRadius(params, scale, legacyBase);

    // The amount is reduced to 80 % while the radius was computed from the full clarity, so
    // clarity 100 runs with amount 80 and the maximum radius.
    applyLocalContrast(0.8f * clarity, radius, settings, *working, *working);

    // In GPU mode `working` has no samples, so there is nothing to write back.
    if (!gpuValues)
        DetailWorkingImage::WriteWorkingImage(*working, destination, area, false);
    if (progress)
        progress->UpdateProgress(1.0);
}

}  // namespace FilmSimulatorUtils
