#pragma once

#include "RenderStage.h"

// Second histogram stage: softens the image with a Gaussian of sigma 0.5.
// Strips are blurred from the unchanged input into a new output image, so
// that no task reads rows that another task is writing.
class BlurStage : public RenderStage
{
public:
    explicit BlurStage(RenderPipeline* pipeline);

    // Tasks are made in Process.
    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;
    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea, const RenderParameters& parameters,
                           Vector2<int>& inputImageSize, IntRect& inputArea) override;
    BFResult Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                     ActiveItemRenderCacheInterface& cache) override;

    static constexpr float kSigma = 0.5f;

private:
    class BlurTask;
};
