#pragma once

#include "RenderStage.h"

class LumivaneRenderPipeline;

// The last stage of a layer: mixes the layer's adjusted image (the current
// image) over the pipeline's baseImage through the layer's mask and its
// effective intensity, in horizontal strips, and releases the mask. Without a
// base, or when the layer covers everything outside an empty mask area at
// more than 99 %, the current image or the base is handed on as it is.
class LayerBlenderStage : public RenderStage
{
public:
    LayerBlenderStage(LumivaneRenderPipeline* pipeline, int layer);

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    double RelativeCost(const RenderParameters& parameters) override;
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;

    LumivaneRenderPipeline* owner() const { return m_owner; }

    class LayerBlenderTask;

private:
    LumivaneRenderPipeline* m_owner;
};
