#pragma once

#include "ColorManager.h"
#include "RenderStage.h"

// First histogram stage: a new 16-bit ProPhoto RGB image of the colour
// channels of the input (alpha dropped), which the later stages share.
class ConvertToProPhotoStage : public RenderStage
{
public:
    explicit ConvertToProPhotoStage(RenderPipeline* pipeline);

    // Tasks are made in Process.
    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea, const RenderParameters& parameters,
                           Vector2<int>& inputImageSize, IntRect& inputArea) override;
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;

    // The transform of the last run.
    std::shared_ptr<ColorManager::ColorTransformWrapper> transform;

private:
    class ConvertToProPhotoTask;
};
