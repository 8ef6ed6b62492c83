/*
 * Applies the pipeline's white balance strip by strip, before or after the demosaic depending on
 * the restore flag. makeTasks cuts the target into strips and sets the flag, and Run calls the
 * matching half of the pipeline's whiteBalance object.
 */
#include "CfaBalanceTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "EarlyRawRenderPipeline.h"
#include "MakeStripTasks.h"
#include "RenderParameters.h"
#include "RenderStage.h"

void CfaBalanceTask::Run()
{
    renderParameters->abortTester->ThrowIfAbortRequested();
    const auto* owner = static_cast<const EarlyRawRenderPipeline*>(stage->pipeline);
    if (!tile)
        return;
    // Restoring needs no source, as it changes the strip itself; balancing reads currentInput and
    // leaves the strip untouched when there is none.
    if (restore)
        owner->whiteBalance.restoreColours(*tile, tile->area);
    else if (renderParameters->currentInput)
        owner->whiteBalance.balanceMosaic(*renderParameters->currentInput, *tile, owner->cfaPattern, tile->area);
    renderParameters->abortTester->ThrowIfAbortRequested();
}

std::vector<std::shared_ptr<RenderStageTask>> CfaBalanceTask::makeTasks(int taskCount, RenderParameters* parameters,
                                                                        BFImageBuffer* target, RenderStage* stage,
                                                                        bool restore)
{
    std::vector<std::shared_ptr<RenderStageTask>> tasks =
        MakeStripTasks<CfaBalanceTask>(taskCount, parameters, target, stage);
    // Set before the tasks are run, since a task balances by default.
    for (const auto& task : tasks)
        static_cast<CfaBalanceTask&>(*task).restore = restore;
    return tasks;
}
