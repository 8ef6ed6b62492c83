#pragma once

#include "RenderStage.h"

// The single stage of OutputRenderPipeline: one OutputRenderStageTask per square tile of the destination.
class OutputRenderStage : public RenderStage
{
public:
    explicit OutputRenderStage(RenderPipeline* pipeline);

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount, RenderParameters* parameters) override;
    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea, const RenderParameters& parameters,
                           Vector2<int>& inputImageSize, IntRect& inputArea) override;
};
