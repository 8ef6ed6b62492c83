#include "PixelBasicStageTask.h"

#include "AbortTester.h"
#include "BasicPanelKernels.h"
#include "BasicPanelStage.h"
#include "RenderParameters.h"

void PixelBasicStageTask::Run()
{
    AbortTester* const abort = renderParameters->abortTester;
    if (abort)
        abort->ThrowIfAbortRequested();
    auto const* owner = static_cast<BasicPanelStage const*>(stage);
    BFImageBuffer const* input = renderParameters->currentInput.get();
    if (owner->useRawColor)
        ApplyBasicPanelRaw(input, &owner->dng, &owner->tone, tile.get(), abort);
    else
        ApplyBasicPanel(input, &owner->dng, &owner->tone, tile.get(), abort);
    if (abort)
        abort->ThrowIfAbortRequested();
}
