/*
 * Splits the output image into tiles with one task each, and asks for the whole source as input to
 * each of them.
 */
#include "ResizeRenderStage.h"

#include "MakeTileTasks.h"
#include "RenderParameters.h"
#include "ResizeRenderStageTask.h"

ResizeRenderStage::ResizeRenderStage(RenderPipeline* pipeline_) : RenderStage(pipeline_, QStringLiteral("Resize")) {}

std::vector<std::shared_ptr<RenderStageTask>> ResizeRenderStage::DivideIntoTasks(int taskCount, RenderParameters* parameters)
{
    // Each task holds a view of its tile in the output image, so results land in place and no
    // merging step follows.
    return MakeTileTasks<ResizeRenderStageTask>(taskCount, parameters, parameters->outputImage.get(), this);
}

void ResizeRenderStage::RequiredInputArea(const IntRect&, const IntRect&, const RenderParameters& parameters,
                                   Vector2<int>& inputImageSize, IntRect& inputArea)
{
    // The whole source, whatever the tile.
    inputArea = parameters.sourceArea;
    inputImageSize = parameters.sourceArea.Size();
}
