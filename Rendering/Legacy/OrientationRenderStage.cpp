/*
 * Divides the destination image into tile tasks that turn the stored source upright, and requests
 * the whole source as input, because a turn can move a pixel to the far side of the image.
 */
#include "OrientationRenderStage.h"

#include "MakeTileTasks.h"
#include "RenderParameters.h"
#include "OrientationRenderStageTask.h"

OrientationRenderStage::OrientationRenderStage(RenderPipeline* pipeline_) : RenderStage(pipeline_, QStringLiteral("Orientation")) {}

std::vector<std::shared_ptr<RenderStageTask>> OrientationRenderStage::DivideIntoTasks(int taskCount, RenderParameters* parameters)
{
    // The tasks write to outputImage directly, as no later stage follows.
    return MakeTileTasks<OrientationRenderStageTask>(taskCount, parameters, parameters->outputImage.get(), this);
}

void OrientationRenderStage::RequiredInputArea(const IntRect&, const IntRect&, const RenderParameters& parameters,
                                   Vector2<int>& inputImageSize, IntRect& inputArea)
{
    // The whole source, whatever the tile.
    inputArea = parameters.sourceArea;
    inputImageSize = parameters.sourceArea.Size();
}
