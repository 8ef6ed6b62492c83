/*
 * Sets up a run made of a single InputRenderStage and leaves the mapping from output area to input
 * area to OrientedInputArea.
 */
#include "InputRenderPipeline.h"

#include "InputRenderStage.h"
#include "OrientedInputArea.h"

InputRenderPipeline::InputRenderPipeline() = default;

InputRenderPipeline::~InputRenderPipeline() = default;

void InputRenderPipeline::BuildStages(const MediaParams&, int)
{
    // Building again must leave one stage, so earlier ones are released first.
    ReleaseStages();
    stages.push_back(std::make_shared<InputRenderStage>(this));
}

void InputRenderPipeline::InputAreaForOutputArea(const IntRect& outputArea, const IntRect& inputAreaHint,
                                        const MediaParams& params, IntRect& inputArea, double inverseScale)
{
    OrientedInputArea(outputArea, inputAreaHint, params, inputArea, inverseScale);
}
