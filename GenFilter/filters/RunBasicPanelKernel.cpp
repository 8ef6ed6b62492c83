/*
 * Hands one tile task to a basic panel kernel, lending it the owning stage's tables by address and
 * the abort tester, which may be null.
 */
#include "RunBasicPanelKernel.h"

#include "AbortTester.h"
#include "BasicPanelStage.h"
#include "RenderParameters.h"
#include "TileRenderStageTask.h"

void RunBasicPanelKernel(TileRenderStageTask& task, BasicPanelKernel raw, BasicPanelKernel rendered)
{
    AbortTester* const abort = task.renderParameters->abortTester;
    if (abort)
        abort->ThrowIfAbortRequested();
    // Unchecked downcast: a task may come here only when its stage is a BasicPanelStage.
    auto const* owner = static_cast<BasicPanelStage const*>(task.stage);
    BFImageBuffer const* input = task.renderParameters->currentInput.get();
    BasicPanelKernel const kernel = owner->useRawColor ? raw : rendered;
    kernel(input, &owner->dng, &owner->tone, task.tile.get(), abort);
    if (abort)
        abort->ThrowIfAbortRequested();
}
