#pragma once

#include "RenderStage.h"

// Draws the turned overlay into the destination, scaled, cropped and rotated
// by the pipeline's crop-and-rotation values.
class OffsetRotateScaleStage : public RenderStage
{
public:
    explicit OffsetRotateScaleStage(RenderPipeline* pipeline);

    void RequiredInputArea(const IntRect& outputArea, const IntRect& requestedArea, const RenderParameters& parameters,
                           Vector2<int>& inputImageSize, IntRect& inputArea) override;
    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;

private:
    class ThisTask;
};
