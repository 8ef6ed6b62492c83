#pragma once

#include "RenderStage.h"

// Turns the overlay by the pipeline's quarter-turn code and mirrors the turned
// image by its flips.
class MatchOrientationFlipStage : public RenderStage
{
public:
    explicit MatchOrientationFlipStage(RenderPipeline* pipeline);

    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea, const RenderParameters& parameters,
                           Vector2<int>& inputImageSize, IntRect& inputArea) override;
    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;

private:
    class ThisTask;
};
