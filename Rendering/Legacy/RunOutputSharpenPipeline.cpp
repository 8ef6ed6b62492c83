/*
 * Sharpens from the image into a new buffer that starts out as a copy of it, and leaves the image
 * itself unwritten. When there is nothing to sharpen, the caller gets back the same shared buffer
 * and not a copy, so later writes to the result would then change the input as well.
 */
#include "RunOutputSharpenPipeline.h"

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "DisplayParams.h"
#include "MediaParams.h"
#include "OutputSharpenPipeline.h"
#include "PipelineRunRequest.h"
#include "RunPipelineInBlocks.h"

std::shared_ptr<BFImageBuffer> RunOutputSharpenPipeline(std::shared_ptr<BFImageBuffer> const& image,
                                                        IntRect const& area, int taskCount,
                                                        MediaParams const& parameters,
                                                        std::shared_ptr<ProgressAbortDelegate> progressAbort)
{
    DisplayParams::OutputSharpening const sharpening = parameters.displayParams().outputSharpening();
    // Levels without an amount would leave the destination unwritten.
    if (!image || OutputSharpenPipeline::AmountForLevel(sharpening.level) <= 0.0f)
        return image;
    auto destination = std::make_shared<BFImageBuffer>(image->organization, image->area, image->bytesPerSample, false);
    destination->userFlag = image->userFlag;
    // Pixels outside the area keep the image's own, so nothing unwritten is returned.
    destination->CopyFrom(image->area, *image);
    std::shared_ptr<RenderPipeline> pipeline =
        std::make_shared<OutputSharpenPipeline>(sharpening.level, sharpening.radius);
    ActiveItemRenderCacheInterface cache;
    // The media parameters are left at their defaults because level and radius already went to the
    // pipeline's constructor. The last rectangle runs from the area's upper left corner to the
    // image's lower right one: an area starting at (100, 50) in a 6000 by 4000 image gives (100,
    // 50) to (6000, 4000).
    PipelineRunRequest request(progressAbort, 1, 0, nullptr, taskCount, MediaParams(), false, false, true, area, area,
                               area, IntRect(area.UpperLeft(), image->area.LowerRight()), 1, 0, image, nullptr,
                               destination, &cache);
    if (RunPipelineInBlocks(request, pipeline) != 0)
        return nullptr;
    return destination;
}
