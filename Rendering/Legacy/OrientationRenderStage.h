#pragma once

#include "RenderStage.h"

// The single stage of OrientationRenderPipeline: one OrientationRenderStageTask per square tile of the destination.
class OrientationRenderStage : public RenderStage
{
public:
    explicit OrientationRenderStage(RenderPipeline* pipeline);

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount, RenderParameters* parameters) override;
    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea, const RenderParameters& parameters,
                           Vector2<int>& inputImageSize, IntRect& inputArea) override;
};
