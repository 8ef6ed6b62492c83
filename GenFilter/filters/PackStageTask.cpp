#include "PackStageTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "PackFloatImage.h"
#include "PackStage.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"

#include <stdexcept>

void PackStageTask::Run()
{
    if (renderParameters->abortTester)
        renderParameters->abortTester->ThrowIfAbortRequested();
    BFImageBuffer const* input = renderParameters->currentInput.get();
    if (!input || !tile)
        throw std::runtime_error("pack: no image to pack");
    auto const* owner = static_cast<PackStage const*>(stage);
    if (owner && owner->transform)
    {
        if (!ColorManager::transformImage(owner->transform, *input, *tile))
            throw std::runtime_error("pack: the colour transform refused the strip");
    }
    else if (!packFloatImage(*input, *tile))
    {
        throw std::runtime_error("pack: the images cannot be packed");
    }
    if (progressSink)
        progressSink->UpdateProgress(1.0);
}
