#pragma once

#include "RenderStage.h"

// The single stage of InputRenderPipeline: one InputRenderStageTask per square tile of the destination.
class InputRenderStage : public RenderStage
{
public:
    explicit InputRenderStage(RenderPipeline* pipeline);

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount, RenderParameters* parameters) override;
    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea, const RenderParameters& parameters,
                           Vector2<int>& inputImageSize, IntRect& inputArea) override;
};
