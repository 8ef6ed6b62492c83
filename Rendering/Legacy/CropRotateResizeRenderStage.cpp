/*
 * Divides the rendering into tiles of the output image, and asks for the same input for all of
 * them, so no tile depends on a partial source.
 */
#include "CropRotateResizeRenderStage.h"

#include "MakeTileTasks.h"
#include "RenderParameters.h"
#include "CropRotateResizeRenderStageTask.h"

CropRotateResizeRenderStage::CropRotateResizeRenderStage(RenderPipeline* pipeline_) : RenderStage(pipeline_, QStringLiteral("CropRotateResize")) {}

std::vector<std::shared_ptr<RenderStageTask>> CropRotateResizeRenderStage::DivideIntoTasks(int taskCount, RenderParameters* parameters)
{
    return MakeTileTasks<CropRotateResizeRenderStageTask>(taskCount, parameters, parameters->outputImage.get(), this);
}

void CropRotateResizeRenderStage::RequiredInputArea(const IntRect&, const IntRect&, const RenderParameters& parameters,
                                   Vector2<int>& inputImageSize, IntRect& inputArea)
{
    // The whole source, whatever the tile.
    inputArea = parameters.sourceArea;
    // Taken from the same rectangle as inputArea, so size and area agree; the two requested
    // rectangles play no part.
    inputImageSize = parameters.sourceArea.Size();
}
