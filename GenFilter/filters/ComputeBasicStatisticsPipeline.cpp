/*
 * Sets up a one-stage pipeline that treats the requested area as a single undivided block, so the
 * statistics come from the whole image and not per block.
 */
#include "ComputeBasicStatisticsPipeline.h"

#include "ComputeBasicStatisticsStage.h"

ComputeBasicStatisticsPipeline::ComputeBasicStatisticsPipeline() : LumivaneRenderPipeline(0)
{
    cachedStartAllowed = false;
}

void ComputeBasicStatisticsPipeline::BuildStages(const MediaParams&, int)
{
    ReleaseStages();
    auto stage = std::make_shared<ComputeBasicStatisticsStage>(this);
    stage->index = -1;
    stages.push_back(stage);
}

std::vector<IntRect> ComputeBasicStatisticsPipeline::DivideIntoBlocks(const IntRect& area, const MediaParams&)
{
    return {area};
}
