/*
 * Resamples the turned overlay into the destination, with scale, crop and rotation applied in one
 * call per tile. The tasks share the input, the destination frame and the pipeline's
 * crop-and-rotation values, and differ only in the tile they write. The stage must belong to a
 * ProcessOverlayPipeline, as the casts to it are unchecked.
 */
#include "OffsetRotateScaleStage.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "BFImageUtilsCropRotate.h"
#include "MakeTileTasks.h"
#include "ProcessOverlayPipeline.h"
#include "RenderParameters.h"
#include "TileRenderStageTask.h"

#include <stdexcept>

class OffsetRotateScaleStage::ThisTask : public TileRenderStageTask
{
public:
    ThisTask(RenderStage* stage_, RenderParameters* parameters_) : TileRenderStageTask(stage_, parameters_) {}

    void Run() override
    {
        renderParameters->abortTester->ThrowIfAbortRequested();
        auto const* overlay = static_cast<ProcessOverlayPipeline const*>(stage->pipeline);
        BFImageBuffer const& input = *renderParameters->currentInput;
        // The scaler writes nothing for images of different sample sizes.
        if (input.bytesPerSample != tile->bytesPerSample)
            throw std::invalid_argument("overlay: scaled image and destination differ in sample size");
        // The destination frame is inputArea and not the tile's own area; a frame that changed
        // with the tile would give each tile its own scale and break the joins.
        BFImageUtils::ScaleCropAndRotateImage(*tile,
                                              input,
                                              input.area,
                                              renderParameters->inputArea,
                                              BFImageUtils::LanczosAdapt,
                                              overlay->cropAndRotation,
                                              input.area);
    }
};

OffsetRotateScaleStage::OffsetRotateScaleStage(RenderPipeline* pipeline)
    : RenderStage(pipeline, QStringLiteral("RotateScale"))
{
}

void OffsetRotateScaleStage::RequiredInputArea(const IntRect&, const IntRect&, const RenderParameters& parameters,
                                               Vector2<int>& inputImageSize, IntRect& inputArea)
{
    auto const* overlay = static_cast<ProcessOverlayPipeline const*>(pipeline);
    // This stage reads the overlay after its turn, so the stored area has to be turned by the same
    // code before it is requested.
    inputArea = ProcessOverlayPipeline::OrientedArea(parameters.fullSourceArea, overlay->orientation);
    inputImageSize = Vector2<int>(inputArea.Width(), inputArea.Height());
}

std::vector<std::shared_ptr<RenderStageTask>> OffsetRotateScaleStage::DivideIntoTasks(int taskCount,
                                                                                      RenderParameters* p)
{
    // An output that is already set is kept. A new one covers the stage's output area and takes
    // the input's sample size, which the check in Run demands.
    if (!p->currentOutput)
    {
        BFImageBuffer const& input = *p->currentInput;
        p->currentOutput =
            std::make_shared<BFImageBuffer>(input.organization, p->stageOutputArea, input.bytesPerSample, false);
    }
    return MakeTileTasks<ThisTask>(taskCount, p, p->currentOutput.get(), this);
}
