/*
 * Runs the second step of a Bayer demosaic over an output in parallel tiles. refineOutput makes
 * the tiles, hands each the shared first step and the pattern, and runs them; Run then refines its
 * tile from the mosaic and that first step. A refusal is thrown inside the task and comes back to
 * the caller as false.
 */
#include "BayerRefineTask.h"

#include <stdexcept>

#include "AbortTester.h"
#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "BayerTileDemosaic.h"
#include "MakeTileTasks.h"
#include "RenderParameters.h"
#include "RenderStage.h"

void BayerRefineTask::Run()
{
    AbortTester& abort = *renderParameters->abortTester;
    abort.ThrowIfAbortRequested();
    BFImageBuffer const* source = renderParameters->currentInput.get();
    if (!source || !tile || !firstStep || !pattern)
        throw std::invalid_argument("BayerRefineTask: no source, tile or first step");
    if (!refineBayerTile(*source, *firstStep, tile.get(), *pattern, abort))
        throw std::runtime_error("BayerRefineTask: the refinement refused its tile");
}

bool BayerRefineTask::refineOutput(RenderStage* stage, RenderParameters& parameters,
                                   std::shared_ptr<const BFImageBuffer> firstStep,
                                   const std::vector<std::vector<int>>& pattern)
{
    std::vector<std::shared_ptr<RenderStageTask>> tasks =
        MakeTileTasks<BayerRefineTask>(parameters.taskCount, &parameters, parameters.currentOutput.get(), stage);
    for (auto const& task : tasks)
    {
        auto* refine = static_cast<BayerRefineTask*>(task.get());
        refine->firstStep = firstStep;
        // Only the address is kept, so the caller's pattern must outlive the tasks; the first step
        // is shared and lives as long as they do.
        refine->pattern = &pattern;
    }
    // An empty task list counts as failure, because nothing was refined.
    bool const done =
        !tasks.empty() && RenderStage::ProcessTasks(nullptr, ActiveItemRenderCacheInterface(), tasks).Succeeded();
    // A tile that saw the abort reports it as its outcome; the caller hears
    // it as the exception.
    parameters.abortTester->ThrowIfAbortRequested();
    return done;
}
