#pragma once

#include "RenderPipeline.h"
#include "ColorManager.h"

// Converts an image into an output pixel format and profile through
// its colour transform. One stage.
class OutputRenderPipeline : public RenderPipeline
{
public:
    OutputRenderPipeline();
    ~OutputRenderPipeline() override;

    void BuildStages(const MediaParams& params, int kind) override;
    void InputAreaForOutputArea(const IntRect& outputArea, const IntRect& inputAreaHint, const MediaParams& params,
                                IntRect& inputArea, double inverseScale) override;

    // Set by the creator before the run; shared by all tasks at once.
    ColorManager::ColorTransformPtr colorTransform;
};
