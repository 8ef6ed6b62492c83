#include "OutputRenderStageTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ColorManager.h"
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
    if (!P.inputImage || !tile || !ColorManager::transformImage(pipeline->colorTransform, *P.inputImage, *tile))
        throw std::runtime_error("OutputRenderStageTask: colour conversion failed");
    P.abortTester->ThrowIfAbortRequested();
}
