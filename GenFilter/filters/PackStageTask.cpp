#include "PackStageTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "PackFloatImage.h"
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
    if (!packFloatImage(*input, *tile))
        throw std::runtime_error("pack: the images cannot be packed");
    if (progressSink)
        progressSink->UpdateProgress(1.0);
}
