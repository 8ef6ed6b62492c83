/*
 * Brings the overlay into the form the later blending target has, strip by strip. DivideIntoTasks
 * allocates the output and settles whether a conversion is needed and with which transform. The
 * tasks read both from the stage, so these must be set before the tasks run and stay unchanged
 * until they finish.
 */
#include "BitDepthColorSpaceStage.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "MakeStripTasks.h"
#include "PixelOrganization.h"
#include "RenderParameters.h"
#include "TileRenderStageTask.h"
#include "TransformIntoProPhoto.h"

#include <stdexcept>

class BitDepthColorSpaceStage::ThisTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override
    {
        renderParameters->abortTester->ThrowIfAbortRequested();
        // The cast holds because DivideIntoTasks below creates these tasks and passes its own
        // stage.
        auto* owner = static_cast<BitDepthColorSpaceStage*>(stage);
        BFImageBuffer const& input = *renderParameters->currentInput;
        if (!owner->transform)
        {
            // A missing transform is acceptable only for a plain copy. Otherwise the task throws
            // instead of passing on samples in the wrong size or colour space.
            if (owner->conversionNeeded)
                throw std::runtime_error("overlay: no colour transform for the overlay's colour space");
            tile->CopyFrom(input.area, input);
            return;
        }
        if (!ColorManager::transformImage(owner->transform, input, *tile))
            throw std::runtime_error("overlay: colour conversion refused the images");
    }
};

BitDepthColorSpaceStage::BitDepthColorSpaceStage(RenderPipeline* pipeline)
    : RenderStage(pipeline, QStringLiteral("BitDepthColorSpace"))
{
}

std::vector<std::shared_ptr<RenderStageTask>> BitDepthColorSpaceStage::DivideIntoTasks(int taskCount,
                                                                                       RenderParameters* p)
{
    BFImageBuffer const& input = *p->currentInput;
    BFImageBuffer const& target = *p->outputImage;
    // Only the organization and sample size come from the target; the area is the overlay's own.
    p->currentOutput = std::make_shared<BFImageBuffer>(target.organization, input.area, target.bytesPerSample, false);
    BFImageBuffer const& output = *p->currentOutput;

    // Either difference is enough: a ProPhoto input with 2 bytes per sample still needs converting
    // for an output with 4.
    conversionNeeded = input.bytesPerSample != output.bytesPerSample ||
                       input.organization.colorSpace != ColorManager::kProPhotoRGB;
    if (conversionNeeded)
        transform = TransformIntoProPhoto(input, output, false);

    return MakeStripTasks<ThisTask>(taskCount, p, &output, this);
}
