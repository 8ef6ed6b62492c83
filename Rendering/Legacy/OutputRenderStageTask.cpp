/*
 * Converts one tile of the run's input image, either directly through the pipeline's colour
 * transform or, when a gamut compression is set, by way of a float buffer in linear RGB and then
 * fromLinear. The pipeline is only read here. Failures leave Run as exceptions, and the abort
 * tester is asked before and after the conversion.
 */
#include "OutputRenderStageTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "GamutCompression.h"
#include "OutputRenderPipeline.h"
#include "RenderParameters.h"
#include "RenderStage.h"

#include <algorithm>
#include <stdexcept>
#include <vector>

void OutputRenderStageTask::Run()
{
    RenderParameters& P = *renderParameters;
    P.abortTester->ThrowIfAbortRequested();
    // The cast is unchecked, so the task belongs only under a stage whose pipeline is an
    // OutputRenderPipeline.
    auto const* pipeline = static_cast<OutputRenderPipeline const*>(stage->pipeline);
    // Without a transform nothing would be written into the tile.
    if (!pipeline || !pipeline->colorTransform)
        throw std::invalid_argument("OutputRenderStageTask: no colour transform");
    if (!P.inputImage || !tile)
        throw std::runtime_error("OutputRenderStageTask: colour conversion failed");
    if (pipeline->gamutCompression) {
        // Through the output's linear RGB, where the colours are brought into
        // its gamut, a band of rows at a time.
        const IntRect area = tile->area.Intersection(P.inputImage->area);
        // Keeps the float buffer small whatever the tile's height: 512 pixels wide, it takes 512 x
        // 3 x 32 floats, 196608 bytes.
        constexpr int kBandRows = 32;
        const PixelOrganization organization(ColorModelRGB, 3, false);
        const int rowBytes = area.Width() * 3 * int(sizeof(float));
        std::vector<float> rows(size_t(area.Width()) * 3 * kBandRows);
        for (int top = area.top; top < area.bottom; top += kBandRows) {
            // The last band is cut at the area's end: 70 rows run as 32, 32 and 6.
            const IntRect band(area.left, top, area.right, std::min(area.bottom, top + kBandRows));
            BFImageBuffer linear(rows.data(), uint64_t(rows.size() * sizeof(float)), band, rowBytes, 4, organization);
            for (int y = band.top; y < band.bottom; ++y)
                pipeline->gamutCompression->toLinear(TypedSample<uint16_t>(*P.inputImage, band.left, y, 0),
                                                     int(P.inputImage->pixelStep),
                                                     TypedSample<float>(linear, band.left, y, 0), band.Width());
            BFImageBuffer target(*tile, band);
            if (!ColorManager::transformImage(pipeline->fromLinear, linear, target))
                throw std::runtime_error("OutputRenderStageTask: colour conversion failed");
            // An abort is noticed after at most 32 rows.
            P.abortTester->ThrowIfAbortRequested();
        }
    } else if (!ColorManager::transformImage(pipeline->colorTransform, *P.inputImage, *tile)) {
        throw std::runtime_error("OutputRenderStageTask: colour conversion failed");
    }
    P.abortTester->ThrowIfAbortRequested();
}
