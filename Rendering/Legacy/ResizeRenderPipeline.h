#pragma once

#include "RenderPipeline.h"

// Scales an image. One stage.
class ResizeRenderPipeline : public RenderPipeline
{
public:
    ResizeRenderPipeline();
    ~ResizeRenderPipeline() override;

    void BuildStages(const MediaParams& params, int kind) override;
};
