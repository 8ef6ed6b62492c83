/*
 * Builds a pipeline of one stage, which does the scaling tile by tile.
 */
#include "ResizeRenderPipeline.h"

#include "ResizeRenderStage.h"

ResizeRenderPipeline::ResizeRenderPipeline() = default;

ResizeRenderPipeline::~ResizeRenderPipeline() = default;

void ResizeRenderPipeline::BuildStages(const MediaParams&, int)
{
    ReleaseStages();
    stages.push_back(std::make_shared<ResizeRenderStage>(this));
}
