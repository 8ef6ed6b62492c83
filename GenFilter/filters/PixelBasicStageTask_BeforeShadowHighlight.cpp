#include "PixelBasicStageTask_BeforeShadowHighlight.h"

#include "AbortTester.h"
#include "BasicPanelKernels.h"
#include "BasicPanelStage.h"
#include "RenderParameters.h"

void PixelBasicStageTask_BeforeShadowHighlight::Run()
{
    AbortTester* const abort = renderParameters->abortTester;
    if (abort)
        abort->ThrowIfAbortRequested();
    auto const* owner = static_cast<BasicPanelStage const*>(stage);
    BFImageBuffer const* input = renderParameters->currentInput.get();
    if (owner->useRawColor)
        ApplyBeforeShadowHighlightRaw(input, &owner->dng, &owner->tone, tile.get(), abort);
    else
        ApplyBeforeShadowHighlight(input, &owner->dng, &owner->tone, tile.get(), abort);
    if (abort)
        abort->ThrowIfAbortRequested();
}
