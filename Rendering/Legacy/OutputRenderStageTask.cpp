#include "OutputRenderStageTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "GamutCompression.h"
#include "OutputRenderPipeline.h"
#include "RenderParameters.h"
#include "RenderStage.h"

#include <stdexcept>

void OutputRenderStageTask::Run()
{
    RenderParameters& P = *renderParameters;
    P.abortTester->ThrowIfAbortRequested();
    auto const* pipeline = static_cast<OutputRenderPipeline const*>(stage->pipeline);
    // Without a transform nothing would be written into the tile.
    if (!pipeline || !pipeline->colorTransform)
        throw std::invalid_argument("OutputRenderStageTask: no colour transform");
    if (!P.inputImage || !tile)
        throw std::runtime_error("OutputRenderStageTask: colour conversion failed");
    if (pipeline->gamutCompression) {
        // Through the output's linear RGB, the tile's colours brought into its gamut there.
        PixelOrganization organization(ColorModelRGB, 3, false);
        BFImageBuffer linear(organization, tile->area, 4);
        if (!ColorManager::transformImage(pipeline->toLinear, *P.inputImage, linear))
            throw std::runtime_error("OutputRenderStageTask: colour conversion failed");
        P.abortTester->ThrowIfAbortRequested();
        for (int y = linear.area.top; y < linear.area.bottom; ++y)
            pipeline->gamutCompression->compress(TypedSample<float>(linear, linear.area.left, y, 0),
                                                 linear.area.Width(), int(linear.pixelStep));
        if (!ColorManager::transformImage(pipeline->fromLinear, linear, *tile))
            throw std::runtime_error("OutputRenderStageTask: colour conversion failed");
    } else if (!ColorManager::transformImage(pipeline->colorTransform, *P.inputImage, *tile)) {
        throw std::runtime_error("OutputRenderStageTask: colour conversion failed");
    }
    P.abortTester->ThrowIfAbortRequested();
}
