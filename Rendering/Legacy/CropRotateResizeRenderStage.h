#pragma once

#include "RenderStage.h"

// The single stage of CropRotateResizeRenderPipeline: one CropRotateResizeRenderStageTask per square tile of the destination.
class CropRotateResizeRenderStage : public RenderStage
{
public:
    explicit CropRotateResizeRenderStage(RenderPipeline* pipeline);

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount, RenderParameters* parameters) override;
    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea, const RenderParameters& parameters,
                           Vector2<int>& inputImageSize, IntRect& inputArea) override;
};
