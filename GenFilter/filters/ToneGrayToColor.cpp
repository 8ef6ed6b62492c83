/*
 * Produces the colour image of a black-and-white rendering from its gray buffer. With toning on,
 * the data passes through three steps whose order matters: gray to the sRGB scale, split toning
 * into colour, colour to the working space. With toning off, the gray is simply expanded.
 * parameters must carry both params and an abort tester.
 */
#include "ToneGrayToColor.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "EditValue.h"
#include "FilmRows.h"
#include "FilmSimulatorFrameBuffers.h"
#include "FilmToneFunctions.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "RenderParameters.h"

#include <vector>

namespace {

// Runs a transform over the colour samples of every row of area in place.
void transformRows(ColorManager::ColorTransformPtr const& transform, BFImageBuffer& image, IntRect const& area,
                   bool gray)
{
    // An empty transform means no conversion, and the samples stay as they are.
    if (!transform)
        return;
    int const width = area.right - area.left;
    int const start = image.organization.ColorStart();
    std::vector<float> row(std::size_t(width) * 3);
    for (int y = area.top; y < area.bottom; ++y)
    {
        if (gray)
        {
            float* p = TypedSample<float>(image, area.left, y, start);
            // Gray samples lie pixelStep floats apart, so they are packed into row for the
            // transform and spread out again afterwards. Other samples of the pixel are not
            // written.
            for (int i = 0; i < width; ++i)
                row[std::size_t(i)] = p[i * image.pixelStep];
            FilmRows::transform(transform, row.data(), width);
            for (int i = 0; i < width; ++i)
                p[i * image.pixelStep] = row[std::size_t(i)];
        }
        else
        {
            FilmRows::readRgb(image, area.left, y, width, row.data());
            FilmRows::transform(transform, row.data(), width);
            FilmRows::writeRgb(image, area.left, y, width, row.data());
        }
    }
}

}  // namespace

void toneGrayToColor(RenderParameters& parameters, BFImageBuffer& gray, BFImageBuffer& color,
                     ColorManager::ColorTransformPtr const& grayToSRGB,
                     ColorManager::ColorTransformPtr const& sRGBToWorking, float strength1, float strength2)
{
    MediaParams const& params = *parameters.params;
    IntRect const area = color.area.Intersection(gray.area);
    if (EditValue::readBool(params, fourCharCode("TCen")))
    {
        if (!area.IsEmpty())
        {
            // This overwrites gray, so after the call the buffer holds the converted values within
            // area.
            transformRows(grayToSRGB, gray, area, true);
            // Slider percentages become fractions: 35 gives 0.35.
            float const p1 = float(EditValue::readSlider(params, fourCharCode("BW1p"), 0.0, 100.0)) * 0.01f;
            float const p2 = float(EditValue::readSlider(params, fourCharCode("BW2p"), 0.0, 100.0)) * 0.01f;
            BFImageBuffer grayArea(gray, area);
            splitToneGray(grayArea, color, params.value(fourCharCode("BW1c")).toString(),
                          params.value(fourCharCode("BW2c")).toString(), strength1, strength2, p1, p2);
            // Must follow the toning, whose colours are still on the sRGB scale.
            transformRows(sRGBToWorking, color, area, false);
        }
    }
    else
    {
        FilmSimulatorUtils::expandGrayToColor(gray, color);
    }
    // Reached on both paths, after the buffers have been written.
    parameters.abortTester->ThrowIfAbortRequested();
}
