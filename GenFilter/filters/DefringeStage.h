#pragma once

#include "RenderStage.h"

class LensDefringe;
class MediaParams;

// The colour-fringe removal of one layer, after its basic panel stage: the
// output is split into horizontal strips, each corrected by its own engine.
// An inactive defringe hands the input on unchanged.
class DefringeStage : public RenderStage
{
public:
    DefringeStage(RenderPipeline* pipeline, int layer);

    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;
    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    // The output grown by the margin of this render's radius, so that the
    // edges and their halo at a block's border are those of the whole image.
    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea,
                           const RenderParameters& parameters, Vector2<int>& inputImageSize,
                           IntRect& inputArea) override;

    // Sets radius and the settings of engine for this render (source pixels
    // per output pixel: scale); false when the defringe does nothing here.
    static bool SetUpForRender(const MediaParams& params, int layer, double scale, LensDefringe& engine);
};
