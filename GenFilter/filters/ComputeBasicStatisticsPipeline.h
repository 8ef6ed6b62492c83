#pragma once

#include "LumivaneRenderPipeline.h"

// Computes the whole-image statistics that the full edit needs before it
// renders: one stage over the whole area, never started from a cached stage;
// the statistics themselves are cached under "BasicStatistics".
class ComputeBasicStatisticsPipeline : public LumivaneRenderPipeline
{
public:
    ComputeBasicStatisticsPipeline();

    void BuildStages(const MediaParams& params, int kind) override;
    std::vector<IntRect> DivideIntoBlocks(const IntRect& area, const MediaParams& params) override;
};
