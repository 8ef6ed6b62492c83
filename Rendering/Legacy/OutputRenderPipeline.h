#pragma once

#include "RenderPipeline.h"
#include "ColorManager.h"

#include <memory>

class GamutCompression;

// Converts an image into an output pixel format and profile through
// its colour transform, or, with a gamut compression, through the output's
// linear RGB, where the colours are brought into its gamut. One stage.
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
    // With a gamut compression: the source goes into the output's linear
    // RGB (float) through it, and from there into the output through
    // fromLinear, in place of colorTransform.
    std::shared_ptr<const GamutCompression> gamutCompression;
    ColorManager::ColorTransformPtr fromLinear;
};
