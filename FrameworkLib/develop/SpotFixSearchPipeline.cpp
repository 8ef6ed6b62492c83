/*
 * Runs the spot search as an ordinary pipeline with a single stage and no output buffer. The spot
 * travels by copy: it goes into the pipeline object, the stage writes its sources there, and it is
 * copied back to the caller on success.
 */
#include "SpotFixSearchPipeline.h"

#include "ActiveItemRenderCacheInterface.h"
#include "MediaParams.h"
#include "PipelineRunRequest.h"
#include "ProgressAbortDelegate.h"
#include "RunPipelineInBlocks.h"
#include "SpotFixSearchStage.h"

BFResult SpotFixSearchPipeline::FindSources(const BFImageBufferPtr& image, const IntRect& area, int taskCount,
                                            SpotFixInfo& spot, ActiveItemRenderCacheInterface cache,
                                            const std::shared_ptr<ProgressAbortDelegate>& delegate)
{
    if (!image || area.IsEmpty())
        return BFResult(BFResult::kFailure);
    auto search = std::make_shared<SpotFixSearchPipeline>();
    // The stage changes this copy, so a failed or aborted search leaves the caller's spot alone.
    search->spot = spot;
    PipelineRunRequest request(delegate, 1, 0, nullptr, taskCount, MediaParams(), false, false, false, area, area,
                               area, area, 0, 0, image, nullptr, nullptr, &cache);
    std::shared_ptr<RenderPipeline> pipeline = search;
    BFResult const result(RunPipelineInBlocks(request, pipeline));
    if (result.code == BFResult::kSuccess)
        spot = search->spot;
    return result;
}

void SpotFixSearchPipeline::BuildStages(const MediaParams&, int)
{
    // Old stages are released first, so building again does not add a second search stage.
    ReleaseStages();
    stages.push_back(std::make_shared<SpotFixSearchStage>(this));
    NumberStages();
}

void SpotFixSearchPipeline::InputAreaForOutputArea(const IntRect&, const IntRect&, const MediaParams&,
                                                   IntRect& inputArea, double)
{
    inputArea = IntRect(0, 0, 0, 0);
}
