/*
 * Runs a one-stage watermark pipeline over a finished render and returns the result in a new
 * buffer. The input is presented as starting at the origin, the block run fills a 16-bit output of
 * the same size, and the output's area is then moved back to the input's place.
 */
#include "ApplyWatermarks.h"

#include "ActiveItemRenderCacheInterface.h"
#include "DisplayParams.h"
#include "LogToConsole.h"
#include "MediaParams.h"
#include "PipelineRunRequest.h"
#include "RunPipelineInBlocks.h"
#include "WatermarkPipeline.h"
#include "WatermarkStage.h"

BFImageBufferPtr ApplyWatermarks(const BFImageBufferPtr& input, const IntRect& area, int taskCount,
                                 const MediaParams& params, const QMap<int, QVariant>* metadata,
                                 const std::shared_ptr<ProgressAbortDelegate>& abort, bool interactive)
{
    const QList<WatermarkItemSettings> items = params.displayParams().watermarkItems();
    if (items.isEmpty() || !input)
        return input;

    // The block run works on frames from the origin: a render of part of the
    // image runs as if it started there, and the watermarks' area moves with it.
    const IntRect whole = input->area;
    const int dx = whole.left;
    const int dy = whole.top;
    const IntRect atOrigin(0, 0, whole.Width(), whole.Height());
    BFImageBufferPtr source = input;

    PixelOrganization organization(input->organization);
    organization.SetColorSpace(ColorManager::kProPhotoRGB);
    BFImageBufferPtr output;
    try {
        if (dx != 0 || dy != 0) {
            source = std::make_shared<BFImageBuffer>(input->data, input->bufferSize, atOrigin, int(input->rowStride),
                                                     input->bytesPerSample, input->organization, input);
            source->maxValue = input->maxValue;
            source->userFlag = input->userFlag;
        }
        output = std::make_shared<BFImageBuffer>(organization, atOrigin, 2, input->userFlag);
    } catch (const std::bad_alloc&) {
        LogToConsole(QStringLiteral("Watermarks: no memory for a %1 x %2 image")
                         .arg(input->area.Width())
                         .arg(input->area.Height()));
        return nullptr;
    }

    // The pipeline keeps a reference to items, so that local list has to live until the run has
    // ended.
    auto pipeline = std::make_shared<WatermarkPipeline>(items, metadata, abort, interactive);
    // Only the top-left corner comes from area. For an input from (100, 50) to (500, 350) and an
    // area starting at (120, 60), this gives (20, 10) to (400, 300).
    pipeline->renderArea = IntRect(area.left - dx, area.top - dy, whole.right - dx, whole.bottom - dy);
    std::shared_ptr<RenderPipeline> run = pipeline;
    ActiveItemRenderCacheInterface cache;
    // The whole input is run, so that no pixel of the output is left
    // unwritten; the render area only places and sizes the watermarks.
    PipelineRunRequest request(abort, 1, 0, nullptr, taskCount, MediaParams(), false, false, true, atOrigin, atOrigin,
                               atOrigin, atOrigin, 1, 0, source, nullptr, output, &cache);
    const int result = RunPipelineInBlocks(request, run);
    // The stage counts the left-out items while it sets up the run, so the number is read
    // afterwards, and it is reported even when the run failed.
    if (pipeline->skippedImageItems > 0)
        LogToConsole(QStringLiteral("Watermarks: %1 image item(s) without an image file in \"%2\" were left out")
                         .arg(pipeline->skippedImageItems)
                         .arg(WatermarkStage::imageFolder()));
    if (result != 0)
        return nullptr;
    // Only the area changes here; the pixels stay where the run wrote them.
    output->area = whole;
    return output;
}
