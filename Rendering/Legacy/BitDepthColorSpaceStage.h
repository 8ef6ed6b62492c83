#pragma once

#include "ColorManager.h"
#include "RenderStage.h"

// Converts the overlay to the destination's sample size and to ProPhoto RGB,
// or copies it when it is already in that form.
class BitDepthColorSpaceStage : public RenderStage
{
public:
    explicit BitDepthColorSpaceStage(RenderPipeline* pipeline);

    std::vector<std::shared_ptr<RenderStageTask>> DivideIntoTasks(int taskCount,
                                                                  RenderParameters* parameters) override;

    // Empty: a plain copy.
    std::shared_ptr<ColorManager::ColorTransformWrapper> transform;
    // Set when the input is not yet in the output's form; a conversion then
    // needs a transform.
    bool conversionNeeded = false;

private:
    class ThisTask;
};
