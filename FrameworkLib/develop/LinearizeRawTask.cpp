/*
 * Linearises the mosaic strip by strip, each task handing the whole input and its own output tile
 * to the pipeline's shared linearizer.
 */
#include "LinearizeRawTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "EarlyRawRenderPipeline.h"
#include "MakeStripTasks.h"
#include "RawLinearizePlane.h"
#include "RenderParameters.h"
#include "RenderStage.h"

void LinearizeRawTask::Run()
{
    renderParameters->abortTester->ThrowIfAbortRequested();
    const auto* owner = static_cast<const EarlyRawRenderPipeline*>(stage->pipeline);
    // Without a linearizer the tile is left untouched and no error is raised, so the caller must
    // not count on it being filled.
    if (owner->linearizer && renderParameters->currentInput && tile)
        owner->linearizer->Process(*renderParameters->currentInput, *tile);
    renderParameters->abortTester->ThrowIfAbortRequested();
}

std::vector<std::shared_ptr<RenderStageTask>> LinearizeRawTask::makeTasks(int taskCount, RenderParameters* parameters,
                                                                          BFImageBuffer* target, RenderStage* stage)
{
    return MakeStripTasks<LinearizeRawTask>(taskCount, parameters, target, stage);
}
