#pragma once

#include "RenderPipeline.h"
#include "ColorManager.h"

// Scales (and, when the edit asks for it, crops and rotates) a source
// image, converts it to 16 bits in the working colour space and makes it
// upright. One stage.
class InputRenderPipeline : public RenderPipeline
{
public:
    InputRenderPipeline();
    ~InputRenderPipeline() override;

    void BuildStages(const MediaParams& params, int kind) override;
    void InputAreaForOutputArea(const IntRect& outputArea, const IntRect& inputAreaHint, const MediaParams& params,
                                IntRect& inputArea, double inverseScale) override;

    // Set by the creator before the run; shared by all tasks at once.
    ColorManager::ColorTransformPtr colorTransform;
};
