/*
 * Splits the destination image into tile tasks and answers what input an output area needs: the
 * same rectangle, because a converted pixel depends on no neighbours. The input image size it
 * reports is that of the run's source area.
 */
#include "OutputRenderStage.h"

#include "MakeTileTasks.h"
#include "RenderParameters.h"
#include "OutputRenderStageTask.h"

OutputRenderStage::OutputRenderStage(RenderPipeline* pipeline_) : RenderStage(pipeline_, QStringLiteral("Output")) {}

std::vector<std::shared_ptr<RenderStageTask>> OutputRenderStage::DivideIntoTasks(int taskCount, RenderParameters* parameters)
{
    return MakeTileTasks<OutputRenderStageTask>(taskCount, parameters, parameters->outputImage.get(), this);
}

void OutputRenderStage::RequiredInputArea(const IntRect& outputArea, const IntRect&, const RenderParameters& parameters,
                                   Vector2<int>& inputImageSize, IntRect& inputArea)
{
    inputArea = outputArea;
    inputImageSize = parameters.sourceArea.Size();
}
