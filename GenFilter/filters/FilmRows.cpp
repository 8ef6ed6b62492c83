/*
 * Moves rows of pixels between images and packed RGB floats, and holds the arithmetic that turns
 * filter settings into a strip's response. The row functions need float samples and a span that
 * lies inside the image. stripFilterWeights yields the weights that stripResponse applies to the
 * hue parts from FilmSimulatorUtils, which in turn uses biasCurve.
 */
#include "FilmRows.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ColorTransformWrapper.h"
#include "EditValue.h"
#include "FilmSimulatorBlackAndWhite.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"

#include <algorithm>
#include <cmath>

namespace FilmRows
{

ColorManager::ColorTransformPtr makeTransform(int fromColorSpace, int toColorSpace, bool gray)
{
    ColorManager& manager = ColorManager::instance();
    return manager.getColorTransformSameFormat(manager.standardProfile(fromColorSpace),
                                               manager.standardProfile(toColorSpace), 4, 1, false, gray ? 4 : 0,
                                               true);
}

void readRgb(BFImageBuffer const& image, int left, int y, int width, float* packed)
{
    int const start = image.organization.ColorStart();
    // At least one channel is assumed, so the sample index below cannot become negative.
    int const channels = std::max(1, std::min(3, image.organization.colorChannels));
    float const* p = TypedSample<float>(image, left, y, start);
    for (int i = 0; i < width; ++i, p += image.pixelStep)
        for (int c = 0; c < 3; ++c)
            packed[3 * i + c] = p[std::min(c, channels - 1) * image.channelStep];
}

void writeRgb(BFImageBuffer& image, int left, int y, int width, float const* packed)
{
    int const start = image.organization.ColorStart();
    // An image with fewer colour channels takes only the first packed ones; a gray image receives
    // sample 0 of each pixel.
    int const channels = std::min(3, image.organization.colorChannels);
    float* p = TypedSample<float>(image, left, y, start);
    for (int i = 0; i < width; ++i, p += image.pixelStep)
        for (int c = 0; c < channels; ++c)
            p[c * image.channelStep] = packed[3 * i + c];
}

void copyAlpha(BFImageBuffer const& source, BFImageBuffer& destination, int left, int y, int width)
{
    if (!destination.organization.hasAlpha)
        return;
    float* to = TypedSample<float>(destination, left, y, destination.organization.AlphaIndex());
    if (!source.organization.hasAlpha)
    {
        for (int i = 0; i < width; ++i, to += destination.pixelStep)
            *to = 1.0f;
        return;
    }
    float const* from = TypedSample<float>(source, left, y, source.organization.AlphaIndex());
    for (int i = 0; i < width; ++i, to += destination.pixelStep, from += source.pixelStep)
        *to = *from;
}

void transform(ColorManager::ColorTransformPtr const& transform, float* packed, int count)
{
    // Input and output are the same buffer, so the transform needs equal sample counts on both
    // sides, as makeTransform requests.
    if (transform && transform->handle() && count > 0)
        transform->run(packed, packed, count);
}

void startRow(RenderParameters const& parameters, ProgressUpdateSink* sink, int y, int top, int rows)
{
    parameters.abortTester->ThrowIfAbortRequested();
    // The share counts finished rows: with 10 rows the first reports 0 and the last 0.9.
    if (sink && rows > 0)
        sink->UpdateProgress(double(y - top) / double(rows));
}

std::array<float, 6> stripFilterWeights(MediaParams const& params, int strip)
{
    char const hues[6] = {'r', 'y', 'g', 'c', 'b', 'm'};
    std::array<float, 6> weights{};
    for (int h = 0; h < 6; ++h)
    {
        // Strip 2 and hue g give the key CFg2, so strip has to be a single digit.
        char const code[5] = {'C', 'F', hues[h], char('0' + strip), 0};
        double const percent = EditValue::readSlider(params, fourCharCode(code), 0.0, 100.0);
        // 100 percent gives 0, 60 gives -0.4 and 0 gives -1, so a filter can only darken.
        weights[std::size_t(h)] = float(percent) * 0.01f - 1.0f;
    }
    return weights;
}

float stripResponse(float const* rgb, std::array<float, 6> const& weights)
{
    float v = 0.0f;
    float parts[6];
    FilmSimulatorUtils::hueSectorParts(rgb, v, parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
    float s = v;
    // The parts add up to the pixel's max minus its min, so weights from -1 to 0 keep s between
    // the two. For (0.8, 0.4, 0.2) red is 0.4 and yellow 0.2; a red weight of -0.6 alone gives 0.8
    // - 0.24 = 0.56.
    for (int h = 0; h < 6; ++h)
        s += parts[h] * weights[std::size_t(h)];
    return std::min(1.0f, std::max(0.0f, s));
}

float biasCurve(float x, float f)
{
    // At f = 0.5 the divisor below would be 0.
    if (std::fabs(f - 0.5f) < 0.00001f)
        return x;
    float const b = 0.5f * f / (f - 0.5f);
    float const a = (b - 1.0f) * b;
    // With f = 0.6, b is 3 and a is 6, so x = 0.5 gives 6 / -2.5 + 3 = 0.6.
    return std::min(1.0f, std::max(0.0f, a / (1.0f - x - b) + b));
}

}  // namespace FilmRows
