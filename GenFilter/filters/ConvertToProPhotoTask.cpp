#include "ConvertToProPhotoTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"
#include "UnpackStage.h"

#include <stdexcept>

void ConvertToProPhotoTask::Run()
{
    AbortTester* const abort = renderParameters->abortTester;
    if (abort)
        abort->ThrowIfAbortRequested();
    auto const* owner = static_cast<UnpackStage const*>(stage);
    BFImageBuffer const* input = renderParameters->currentInput.get();
    // A refused conversion would leave the strip unwritten.
    if (!input || !tile || !ColorManager::transformImage(owner->transform, *input, *tile))
        throw std::runtime_error("unpack: the strip cannot be converted to ProPhoto RGB");
    if (progressSink)
        progressSink->RootSink()->UpdateProgress(progressSink->MapProgress(1.0));
    if (abort)
        abort->ThrowIfAbortRequested();
}
