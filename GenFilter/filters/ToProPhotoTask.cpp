/*
 * Converts the current input into this task's tile with the owning stage's colour transform, and
 * throws if that fails.
 */
#include "ToProPhotoTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ComputeBasicStatisticsStage.h"
#include "RenderParameters.h"

#include <stdexcept>

void ToProPhotoTask::Run()
{
    AbortTester* const abort = renderParameters->abortTester;
    if (abort)
        abort->ThrowIfAbortRequested();
    // The cast is unchecked, so this task may only be created for a ComputeBasicStatisticsStage.
    auto const* owner = static_cast<ComputeBasicStatisticsStage const*>(stage);
    BFImageBuffer const* input = renderParameters->currentInput.get();
    if (!input || !tile || !ColorManager::transformImage(owner->toProPhoto, *input, *tile))
        throw std::runtime_error("statistics: the strip cannot be converted to ProPhoto RGB");
    if (abort)
        abort->ThrowIfAbortRequested();
}
