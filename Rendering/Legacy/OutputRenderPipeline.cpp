/*
 * Builds the run's one conversion stage afresh on each call and asks for exactly the output area
 * as input, since colour conversion works pixel for pixel.
 */
#include "OutputRenderPipeline.h"

#include "OutputRenderStage.h"

OutputRenderPipeline::OutputRenderPipeline() = default;

OutputRenderPipeline::~OutputRenderPipeline() = default;

void OutputRenderPipeline::BuildStages(const MediaParams&, int)
{
    ReleaseStages();
    stages.push_back(std::make_shared<OutputRenderStage>(this));
}

void OutputRenderPipeline::InputAreaForOutputArea(const IntRect& outputArea, const IntRect&, const MediaParams&,
                                        IntRect& inputArea, double)
{
    inputArea = outputArea;
}
