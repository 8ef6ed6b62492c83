/*
 * Sets up a run whose only stage is an OrientationRenderStage, with OrientedInputArea finding the
 * input area for an output area.
 */
#include "OrientationRenderPipeline.h"

#include "OrientationRenderStage.h"
#include "OrientedInputArea.h"

OrientationRenderPipeline::OrientationRenderPipeline() = default;

OrientationRenderPipeline::~OrientationRenderPipeline() = default;

void OrientationRenderPipeline::BuildStages(const MediaParams&, int)
{
    // Stages of an earlier build are released first, so that a rebuild doesn't add a second one.
    ReleaseStages();
    stages.push_back(std::make_shared<OrientationRenderStage>(this));
}

void OrientationRenderPipeline::InputAreaForOutputArea(const IntRect& outputArea, const IntRect& inputAreaHint,
                                        const MediaParams& params, IntRect& inputArea, double inverseScale)
{
    OrientedInputArea(outputArea, inputAreaHint, params, inputArea, inverseScale);
}
