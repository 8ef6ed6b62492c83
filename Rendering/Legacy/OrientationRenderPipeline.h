#pragma once

#include "RenderPipeline.h"

// Turns an image stored in some orientation into the upright image. One stage.
class OrientationRenderPipeline : public RenderPipeline
{
public:
    OrientationRenderPipeline();
    ~OrientationRenderPipeline() override;

    void BuildStages(const MediaParams& params, int kind) override;
    void InputAreaForOutputArea(const IntRect& outputArea, const IntRect& inputAreaHint, const MediaParams& params,
                                IntRect& inputArea, double inverseScale) override;
};
