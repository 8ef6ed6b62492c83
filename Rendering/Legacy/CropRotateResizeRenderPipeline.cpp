/*
 * Rebuilds the pipeline as one crop-and-rotate stage, whatever parameters or kind are passed,
 * after first releasing the stages it held.
 */
#include "CropRotateResizeRenderPipeline.h"

#include "CropRotateResizeRenderStage.h"

CropRotateResizeRenderPipeline::CropRotateResizeRenderPipeline() = default;

CropRotateResizeRenderPipeline::~CropRotateResizeRenderPipeline() = default;

void CropRotateResizeRenderPipeline::BuildStages(const MediaParams&, int)
{
    ReleaseStages();
    stages.push_back(std::make_shared<CropRotateResizeRenderStage>(this));
}
