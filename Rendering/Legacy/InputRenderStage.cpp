/*
 * Divides the destination image into tile tasks and asks for the whole source as input, because a
 * turned, cropped or rotated tile may draw on a distant part of it.
 */
#include "InputRenderStage.h"

#include "MakeTileTasks.h"
#include "RenderParameters.h"
#include "InputRenderStageTask.h"

InputRenderStage::InputRenderStage(RenderPipeline* pipeline_) : RenderStage(pipeline_, QStringLiteral("Input")) {}

std::vector<std::shared_ptr<RenderStageTask>> InputRenderStage::DivideIntoTasks(int taskCount, RenderParameters* parameters)
{
    // The tasks are made over outputImage itself, with no buffer in between.
    return MakeTileTasks<InputRenderStageTask>(taskCount, parameters, parameters->outputImage.get(), this);
}

void InputRenderStage::RequiredInputArea(const IntRect&, const IntRect&, const RenderParameters& parameters,
                                   Vector2<int>& inputImageSize, IntRect& inputArea)
{
    // The whole source, whatever the tile.
    inputArea = parameters.sourceArea;
    inputImageSize = parameters.sourceArea.Size();
}
