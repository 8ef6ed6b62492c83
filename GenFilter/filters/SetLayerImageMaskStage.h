#pragma once

#include "RenderStage.h"

class LumivaneRenderPipeline;

// In a render of all layers, hands the layer's adjusted image and its mask
// (scaled by the layer intensity) to the render cache interface, which
// collects them for the layers panel. Changes no pixels.
class SetLayerImageMaskStage : public RenderStage
{
public:
    SetLayerImageMaskStage(LumivaneRenderPipeline* pipeline, int layer);

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    double RelativeCost(const RenderParameters& parameters) override;
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;

private:
    LumivaneRenderPipeline* m_owner;
};
