/*
 * Makes a one-channel luminance from the infrared source first, then walks the destination row by
 * row: red becomes that luminance after a lift, green and blue two strip responses to the input's
 * own RGB. The luminance covers the destination plus the halation margin, so that bright areas
 * just outside can still glow into it. Each row is mixed after toSRGB and goes back through
 * fromSRGB before it is written.
 */
#include "InfraredFalseColor.h"

#include "AlphaPremultiply.h"
#include "BFImageBuffer.h"
#include "EditValue.h"
#include "FilmRows.h"
#include "FilmSimulatorBlackAndWhite.h"
#include "FilmSimulatorFocus.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "ProgressRange.h"
#include "RenderParameters.h"

#include <algorithm>
#include <memory>
#include <vector>

void applyInfraredFalseColor(RenderParameters const& parameters, ProgressUpdateSink* progress,
                             ColorManager::ColorTransformPtr const& toSRGB,
                             ColorManager::ColorTransformPtr const& fromSRGB, BFImageBuffer const& infraredSource,
                             BFImageBuffer const& input, BFImageBuffer& destination)
{
    MediaParams const& params = *parameters.params;
    int const margin = FilmSimulatorUtils::halationMargin(parameters);
    // Clipped to the source, so this area can be smaller than the destination or empty; the row
    // loop tests each pixel against it.
    IntRect const lumArea = destination.area.Expanded(margin).Intersection(infraredSource.area);
    float const c = float(EditValue::readSlider(params, fourCharCode("IRco"), 0.0, 100.0)) * 0.01f;

    BFImageBufferPtr luminance;
    if (!lumArea.IsEmpty())
    {
        luminance = std::make_shared<BFImageBuffer>(
            PixelOrganization(ColorModelGray, 1, destination.organization.hasAlpha), lumArea, 4);
        auto lumRange = std::make_shared<ProgressRange>(progress, 0.0, 0.4);
        // The last argument runs from 25 at slider 0 to 100 at slider 100.
        FilmSimulatorUtils::mixInfraredLuminance(parameters, lumRange, toSRGB, infraredSource, *luminance, 0.8f,
                                                 0.1f, 0.1f, 75.0f * c + 25.0f);
        // The glow spreads values between pixels, so each counts by its alpha; this is undone
        // afterwards because the row loop reads plain luminance.
        premultiplyAlpha(*luminance);
        auto glowRange = std::make_shared<ProgressRange>(progress, 0.4, 0.7);
        FilmSimulatorUtils::applyHalation(parameters, glowRange, *luminance);
        unpremultiplyAlpha(*luminance);
    }

    // The lift through (0, 0), (0.5, 0.5 + 0.4 c) and (1, 1).
    float const t = 0.5f - 0.19999999f * c;
    std::array<float, 6> const green = FilmRows::stripFilterWeights(params, 2);
    std::array<float, 6> const blue = FilmRows::stripFilterWeights(params, 3);

    IntRect const& area = destination.area;
    if (area.IsEmpty())
        return;
    int const width = destination.Width();
    std::vector<float> row(std::size_t(width) * 3);
    ProgressRange rows(progress, 0.7, 1.0);
    for (int y = area.top; y < area.bottom; ++y)
    {
        FilmRows::startRow(parameters, &rows, y, area.top, destination.Height());
        FilmRows::readRgb(input, area.left, y, width, row.data());
        FilmRows::transform(toSRGB, row.data(), width);
        for (int i = 0; i < width; ++i)
        {
            float* rgb = &row[std::size_t(3 * i)];
            int const x = area.left + i;
            float lum = 0.0f;
            // Pixels the source does not cover keep 0. The clamp holds the glowing sum within 0..1
            // before the curve.
            if (luminance && x >= lumArea.left && x < lumArea.right && y >= lumArea.top && y < lumArea.bottom)
                lum = std::min(1.0f, std::max(0.0f, *TypedSample<float>(*luminance, x, y, 0)));
            // Both responses need the three original values, so they are taken before rgb[0] is
            // overwritten.
            float const g = FilmRows::stripResponse(rgb, green);
            float const b = FilmRows::stripResponse(rgb, blue);
            // Slider 0 passes 0.5 to the curve, slider 100 about 0.7.
            rgb[0] = FilmRows::biasCurve(lum, 1.0f - t);
            rgb[1] = g;
            rgb[2] = b;
        }
        FilmRows::transform(fromSRGB, row.data(), width);
        FilmRows::copyAlpha(input, destination, area.left, y, width);
        FilmRows::writeRgb(destination, area.left, y, width, row.data());
    }
    if (progress)
        progress->UpdateProgress(1.0);
}
