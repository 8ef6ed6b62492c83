/*
 * Multiplies RGB pixels by a colour filter and can give back the brightness that this costs.
 * colourFilterFactor reduces the edit's settings to one factor per channel, applyColourFilter
 * computes it once and runs the pixel rule of the current mode over the destination, and in
 * colour-film mode the hue/saturation/luminance mixer follows on the filtered result. Factor and
 * pixel rule belong together: for black and white with preservation the factor is at full strength
 * and the rule applies the density.
 */
#include "FilmSimulatorColourFilter.h"

#include "AbortTester.h"
#include "BFColor.h"
#include "BFImageBuffer.h"
#include "ColorTransformWrapper.h"
#include "EditValue.h"
#include "FilmSimulatorPixelRows.h"
#include "FourCharCode.h"
#include "HueSatLum.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"
#include "ProgressRange.h"
#include "RenderParameters.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <cstring>
#include <stdexcept>

namespace FilmSimulatorUtils
{

namespace {

float clamp01(float v)
{
    // The argument order matters for NaN: std::max(0, NaN) returns its first argument, so NaN
    // becomes 0.
    return std::min(1.0f, std::max(0.0f, v));
}

float luma(float const* p)
{
    // The weights sum to 1, so a grey pixel has its own value as luma.
    return 0.299f * p[0] + 0.587f * p[1] + 0.114f * p[2];
}

std::array<float, 4> registeredColour(int key)
{
    // Reads the default registered for the key, not the value in the current edit.
    BFColor colour;
    colour.fromString(ParameterRegistry::instance().defaultValue(key).toString());
    return colour.toPixel();
}

// The target of each channel is the largest filtered channel mq, dimmed slightly by v, so the
// channels end up close together at full density. For x = (0.5, 0.4, 0.2), m = (1, 0.5, 0) and
// density 1, mq is 0.5 and mr is 0.2, which gives about (0.475, 0.476, 0.484).
void filterPixelBlackAndWhiteWithDensity(float* x, bool preserve, float const m[3], float density)
{
    if (!preserve) {
        for (int c = 0; c < 3; ++c)
            x[c] *= m[c];
        return;
    }
    float mq = 0.0f;
    float mr = 0.0f;
    // Both maxima must be complete before the second loop overwrites x. Starting from channel 0
    // instead of 0 keeps the maximum right for negative samples.
    for (int c = 0; c < 3; ++c) {
        const float q = m[c] * x[c];
        const float r = (1.0f - m[c]) * x[c];
        mq = c == 0 ? q : std::max(mq, q);
        mr = c == 0 ? r : std::max(mr, r);
    }
    for (int c = 0; c < 3; ++c) {
        // mr is the largest part the filter removes. The dimming x (1 - x) mr is strongest for a
        // channel at 0.5 and vanishes at 0 and 1.
        const float v = clamp01(1.0f - x[c] * mr * (1.0f - x[c]));
        x[c] += (v * mq - x[c]) * density;
    }
}

}  // namespace

int blackAndWhiteModeCode()
{
    return fourCharCode("e4bw");
}

int colourFilmModeCode()
{
    return fourCharCode("e4cf");
}

bool isColourFilterActive(MediaParams const& params)
{
    if (EditValue::readBool(params, fourCharCode("CFen"))
        && (EditValue::readInt(params, fourCharCode("CFfd")) != 0
            || EditValue::readInt(params, fourCharCode("CFwa")) != 0))
        return true;
    // The colour mixer counts even when the filter itself is switched off.
    return HueSatLumNeeded(params);
}

void colourFilterFactor(MediaParams const& params,
                        ColorManager::ColorTransformPtr const& colourTransform,
                        float factor[3])
{
    const int mode = EditValue::readInt(params, fourCharCode("FiMO"));
    const int density = EditValue::readInt(params, fourCharCode("CFfd"));
    const int warming = EditValue::readInt(params, fourCharCode("CFwa"));
    const bool preserve = EditValue::readBool(params, fourCharCode("CFpb"));

    // The filter colour as the working space sees it, stored back at 8 bits.
    BFColor colour;
    colour.fromString(params.value(fourCharCode("CFfc")).toString());
    std::array<float, 3> rgb{};
    colour.getRGB(rgb[0], rgb[1], rgb[2]);
    // Starts as a copy, so the colour passes through unchanged when there is no transform to run.
    float converted[3] = {rgb[0], rgb[1], rgb[2]};
    if (colourTransform && colourTransform->handle())
        colourTransform->run(rgb.data(), converted, 1);
    colour.setRGB(converted[0], converted[1], converted[2]);
    const std::array<float, 4> filter = colour.toPixel();

    const std::array<float, 4> warm = registeredColour(fourCharCode("CFwc"));
    const std::array<float, 4> cool = registeredColour(fourCharCode("CFco"));

    // t is the share of light that bypasses the filter: density 25 gives t = 0.75, so a filter
    // channel of 0.2 becomes 0.2 + 0.8 x 0.75 = 0.8.
    float t = 1.0f - float(density) / 100.0f;
    if (preserve && mode == blackAndWhiteModeCode())
        t = 0.0f; // the black-and-white rule applies the density per pixel
    t = clamp01(t);
    // At warming 0, u is 1 and the tint drops out, so it does not matter that the cooling colour
    // is selected then.
    const float u = clamp01(1.0f - float(std::abs(warming)) / 100.0f);
    const std::array<float, 4>& tint = warming > 0 ? warm : cool;
    for (int c = 0; c < 3; ++c) {
        float m = 1.0f;
        m = m * filter[c] + (m - m * filter[c]) * t;
        // The tint acts on the already filtered factor. With m = 0.8, a tint channel of 0.5 and
        // warming 50, the result is 0.4 + 0.4 x 0.5 = 0.6.
        m = m * tint[c] + (m - m * tint[c]) * u;
        factor[c] = m;
    }
}

void filterPixelColourFilm(float* x, bool preserve, float const m[3])
{
    if (!preserve) {
        for (int c = 0; c < 3; ++c)
            x[c] *= m[c];
        return;
    }
    const float q[3] = {x[0] * m[0], x[1] * m[1], x[2] * m[2]};
    const float largest = std::min(1.0f, std::max(q[0], std::max(q[1], q[2])));
    // The limit keeps the largest channel at or below 1: 0.8 allows a gain of 1.25. Up to 2/3 the
    // fixed 1.5 applies, and both branches meet there.
    const float gainLimit = largest > 2.0f / 3.0f ? 1.0f / largest : 1.5f;
    const float original = luma(x);
    const float filtered = luma(q);
    // The floor avoids a division by zero when the filter removes nearly all light.
    const float gain = original / std::max(0.001f, filtered);
    if (gainLimit >= gain) {
        for (int c = 0; c < 3; ++c)
            x[c] = clamp01(q[c] * gain);
    } else if (original - filtered > 0.001f) {
        // The filter strength at which the largest gain restores the luma.
        const float v = clamp01(1.0f - (1.0f - 1.0f / gainLimit) * original / (original - filtered));
        // v is the share of the unfiltered pixel mixed back in. With original 0.6, filtered 0.3
        // and limit 1.5, v is 1/3, the mixed luma is 0.4, and the gain brings it back to 0.6.
        for (int c = 0; c < 3; ++c)
            x[c] = clamp01((q[c] + (x[c] - q[c]) * v) * gainLimit);
    } else {
        // The luma loss is too small to divide by, so the filtered pixel is kept without gain.
        for (int c = 0; c < 3; ++c)
            x[c] = q[c];
    }
}

void filterPixelBlackAndWhite(MediaParams const& params, float* pixel, bool preserve,
                              float const factor[3])
{
    // Looks the density up on every call; applyColourFilter reads it once and calls the inner
    // function directly.
    const float density = float(EditValue::readInt(params, fourCharCode("CFfd"))) * 0.01f;
    filterPixelBlackAndWhiteWithDensity(pixel, preserve, factor, density);
}

void applyColourFilter(RenderParameters const& renderParameters,
                       ColorManager::ColorTransformPtr const& colourTransform,
                       std::shared_ptr<ProgressUpdateSink> const& progress,
                       BFImageBuffer const& source,
                       BFImageBuffer& destination)
{
    MediaParams const& params = *renderParameters.params;
    AbortTester& abortTester = *renderParameters.abortTester;
    const int mode = EditValue::readInt(params, fourCharCode("FiMO"));
    const int density = EditValue::readInt(params, fourCharCode("CFfd"));
    const int warming = EditValue::readInt(params, fourCharCode("CFwa"));
    const bool preserve = EditValue::readBool(params, fourCharCode("CFpb"));
    const bool colourFilm = mode == colourFilmModeCode();

    float m[3];
    colourFilterFactor(params, colourTransform, m);

    // Negative warming means cooling and counts as active too.
    const bool active = density != 0 || warming != 0;
    const bool inPlace = containsMemoryOf(source, destination);
    if (!active) {
        // The mixer belongs to colour film only; in other modes a neutral filter just copies, or
        // does nothing when the pixels are already in place.
        if (colourFilm && HueSatLumNeeded(params)) {
            ApplyHueSatLum(source, destination, params, progress, abortTester);
        } else {
            if (!inPlace)
                destination.CopyFrom(destination.area, source);
            if (progress)
                progress->UpdateProgress(1.0);
        }
        return;
    }

    const IntRect area = destination.area;
    if (area.IsEmpty())
        return;
    if (destination.bytesPerSample != 4 || source.bytesPerSample != 4)
        throw std::invalid_argument("colour filter needs float samples");
    // In place, the pixels are taken from the destination itself, so source coverage matters only
    // for a separate source.
    if (!inPlace && !(source.area.Intersection(area) == area))
        throw std::invalid_argument("colour filter source does not cover the destination");

    auto filterRange = std::make_shared<ProgressRange>(progress, 0.0, 0.5);
    auto adjustRange = std::make_shared<ProgressRange>(progress, 0.5, 1.0);
    const float densityFraction = float(density) * 0.01f;
    const int start = destination.organization.ColorStart();
    const int sourceStart = source.organization.ColorStart();
    const int height = area.bottom - area.top;
    for (int y = area.top; y < area.bottom; ++y) {
        // Tested once per row. When it throws, the rows above are already filtered in the
        // destination.
        abortTester.ThrowIfAbortRequested();
        filterRange->UpdateProgress(double(y - area.top) / double(height));
        for (int x = area.left; x < area.right; ++x) {
            float* pixel = TypedSample<float>(destination, x, y, start);
            // Copies three consecutive floats, so the colour samples of a pixel must be adjacent
            // in both images. The filter then works on the copy.
            if (!inPlace)
                std::memcpy(pixel, TypedSample<float>(source, x, y, sourceStart), 3 * sizeof(float));
            if (colourFilm)
                filterPixelColourFilm(pixel, preserve, m);
            else
                filterPixelBlackAndWhiteWithDensity(pixel, preserve, m, densityFraction);
        }
        // The pixel copy moves colour only, so alpha needs its own pass when the images are
        // separate.
        if (!inPlace && destination.organization.hasAlpha && source.organization.hasAlpha)
            for (int x = area.left; x < area.right; ++x)
                *TypedSample<float>(destination, x, y, destination.organization.AlphaIndex())
                    = *TypedSample<float>(source, x, y, source.organization.AlphaIndex());
    }
    // Runs after the whole filter loop because it takes the filtered destination as its input; it
    // reports into the second half of the progress.
    if (colourFilm && HueSatLumNeeded(params))
        ApplyHueSatLum(destination, destination, params, adjustRange, abortTester);
    else if (progress)
        progress->UpdateProgress(1.0);
}

}  // namespace FilmSimulatorUtils
