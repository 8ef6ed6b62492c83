#include "RunProcessOverlayPipeline.h"

#include "ActiveItemRenderCacheInterface.h"
#include "ColorManager.h"
#include "LogToConsole.h"
#include "MediaParams.h"
#include "OrientationGeometry.h"
#include "PipelineRunHelpers.h"
#include "PipelineRunRequest.h"
#include "ProcessOverlayPipeline.h"
#include "ProgressAbortWrapper.h"
#include "RunPipelineInBlocks.h"

#include <new>

namespace
{
// The area the block-wise run renders of the destination: the source area
// mapped by the source-to-output scale, clipped to the destination.
IntRect renderedArea(const IntRect& sourceArea, const IntRect& outputArea)
{
    // Side to side: the run itself does not turn the sides.
    std::pair<double, double> const factors = ScaleFactorsForOrientation(sourceArea, outputArea, 1);
    return ScaleRect(sourceArea, factors.first, factors.second).Intersection(outputArea);
}
}  // namespace

std::shared_ptr<BFImageBuffer> RunProcessOverlayPipeline(const std::shared_ptr<BFImageBuffer>& source, int taskCount,
                                                         const IntRect& targetArea, int fitMode, bool flipHorizontal,
                                                         float scale, float angle, bool flipVertical,
                                                         const float* offset, const CropAndRotationParameters* crop,
                                                         ProgressAbortDelegate* progress, int orientation)
{
    if (!source || source->area.IsEmpty())
        return nullptr;
    IntRect const sourceArea = source->area;
    IntRect const outputArea = ProcessOverlayPipeline::OutputArea(sourceArea, targetArea, fitMode, orientation);
    if (outputArea.IsEmpty())
        return nullptr;
    // The run maps the source area onto the output area by scale alone; an
    // output it would not cover entirely is refused rather than returned
    // partly unwritten.
    if (!(renderedArea(sourceArea, outputArea) == outputArea))
    {
        LogToConsole(QStringLiteral("Overlay: output area not reachable from the overlay's area"));
        return nullptr;
    }

    try
    {
        // Leaving colour space 5000 drops an embedded profile. The overlay
        // comes out turned, so it is upright whatever the source said.
        PixelOrganization organization = source->organization;
        organization.SetColorSpace(ColorManager::kProPhotoRGB);
        SetOrientation(organization, 1);
        auto destination = std::make_shared<BFImageBuffer>(organization, outputArea, 2, false);

        auto pipeline = std::make_shared<ProcessOverlayPipeline>();
        pipeline->orientation = orientation;
        pipeline->flipHorizontal = flipHorizontal;
        pipeline->flipVertical = flipVertical;
        pipeline->scale = scale;
        pipeline->angle = angle;
        if (offset)
        {
            pipeline->offset[0] = offset[0];
            pipeline->offset[1] = offset[1];
        }
        if (crop)
            pipeline->cropAndRotation = *crop;

        std::shared_ptr<ProgressAbortDelegate> wrapper = std::make_shared<ProgressAbortWrapper>(progress);
        ActiveItemRenderCacheInterface cache;
        PipelineRunRequest request(wrapper,
                                   orientation,
                                   0,
                                   nullptr,
                                   taskCount,
                                   MediaParams(),
                                   false,
                                   false,
                                   true,
                                   sourceArea,
                                   sourceArea,
                                   sourceArea,
                                   outputArea,
                                   1,
                                   0,
                                   source,
                                   nullptr,
                                   destination,
                                   &cache);
        std::shared_ptr<RenderPipeline> run = pipeline;
        if (RunPipelineInBlocks(request, run) != 0)
            return nullptr;
        return destination;
    }
    catch (std::exception const&)
    {
        // Stage set-up outside the tasks (allocations, transforms) fails the
        // run like a failed task.
        return nullptr;
    }
}
