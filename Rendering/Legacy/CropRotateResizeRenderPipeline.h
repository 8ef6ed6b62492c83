#pragma once

#include "RenderPipeline.h"

// Crops, rotates and scales an image by the edit's crop-and-rotate value. One stage.
class CropRotateResizeRenderPipeline : public RenderPipeline
{
public:
    CropRotateResizeRenderPipeline();
    ~CropRotateResizeRenderPipeline() override;

    void BuildStages(const MediaParams& params, int kind) override;
};
