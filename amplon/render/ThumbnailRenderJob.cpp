/*
 * Renders a small picture by driving a filter's stage pipeline from start to end on the calling
 * thread. Render checks its inputs, holds the filter through a guard, fills a RenderContext and
 * then runs the stages block by block, copying each finished block into output. The stages read
 * through ThumbnailSource, which hands them the source resampled to the size they ask for. The
 * order is fixed: the guard comes before the pipeline is touched, cached results are dropped
 * before Prepare, and the block count is set before the first block runs.
 */
#include "ThumbnailRenderJob.h"

#include <QDebug>

#include <memory>
#include <new>
#include <vector>

#include "BFImageUtilsScaling.h"
#include "CombineResults.h"
#include "FilterRenderGuard.h"
#include "PremultiplyAlpha.h"
#include "ProcessTask.h"
#include "RenderContext.h"
#include "RenderPipeline.h"
#include "RenderStage.h"
#include "RenderStageTaskProgress.h"
#include "RunStages.h"
#include "UnpremultiplyAlpha.h"

namespace amplon {

namespace {

// Fills pixels' own area from the source taken at size: a copy when that is
// the source's size, else one resample of it, as the final render reads.
// With straight alpha the resample weighs colour by alpha (weighted is the
// source premultiplied), as the final render's reduction does, so the
// colour of transparent pixels does not bleed into visible ones.
void ReadSourceAtSize(Image<unsigned char>& pixels, Image<unsigned char> const& source,
                      Image<unsigned char> const* weighted, Vector2<int> const& size)
{
    // The whole rectangle is compared, so a source of the right size whose area does not start at
    // 0, 0 still goes through the resample.
    if (source.area == IntRect(0, 0, size.x, size.y))
    {
        pixels.CopyFrom(source, pixels.area);
        return;
    }
    IntRect const to(0, 0, size.x, size.y);
    BFImageUtils::ScaleImage(pixels, weighted ? *weighted : source, source.area, to, BFImageUtils::Lanczos);
    // Resampled premultiplied colour comes out premultiplied, so each row is divided back by its
    // alpha; without weighted there is nothing to undo.
    if (weighted)
        for (int y = pixels.area.top; y < pixels.area.bottom; ++y)
            UnpremultiplyRow(pixels.organization, pixels.PixelAt(pixels.area.left, y), pixels.pixelStep,
                             pixels.area.Width());
}

// A thumbnail's pixels: its source taken at size, plain copies, no second
// input (the thumbnail has none to give).
struct ThumbnailSource
{
    Image<unsigned char> const& source;
    // Null when the source has no alpha or its alphaMode is 0; source itself is resampled then.
    // Render owns both images.
    Image<unsigned char> const* weighted;

    // Read at the thumbnail's size, never in place.
    std::shared_ptr<Image<unsigned char>> Shared(IntRect const&, Vector2<int> const&) { return nullptr; }
    BFResult Read(Image<unsigned char>& input, Vector2<int> const& size)
    {
        ReadSourceAtSize(input, source, weighted, size);
        return BFResult(BFResult::kSuccess);
    }
    BFResult ReadSecond(BFImageBuffer&)
    {
        qWarning("A batch thumbnail was not rendered: a stage wants a second input.");
        return BFResult(BFResult::kFailure);
    }
    void Copy(Image<unsigned char>& to, Image<unsigned char> const& from, IntRect const& area)
    {
        to.CopyFrom(from, area.Intersection(to.area));
    }
    void Retire(std::shared_ptr<Image<unsigned char>>&) {}
};

} // namespace

BFResult ThumbnailRenderJob::Render()
{
    // The negated test on scale also refuses NaN, which a plain scale <= 0.0 would let through to
    // the division below.
    if (!filter || !source || source->area.IsEmpty() || scaledSourceArea.IsEmpty() || outputArea.IsEmpty() ||
        !abortTester || !(scale > 0.0))
        return BFResult(BFResult::kFailure);
    // Lives until Render returns or throws, so the filter stays held for every block.
    FilterRenderGuard const held(*filter);
    if (!held.Held())
    {
        qWarning("A batch thumbnail was not rendered: its filter is rendering another.");
        return BFResult(BFResult::kFailure);
    }
    RenderPipeline<unsigned char>* pipeline = filter->pipeline();
    if (!pipeline)
        return BFResult(BFResult::kFailure);
    try
    {
        PixelOrganization const& organization = source->organization;
        RenderContext<unsigned char> context;
        context.sourceArea = context.renderArea = context.wholeSourceArea = source->area;
        context.scaledSourceArea = context.scaledRenderArea = scaledSourceArea;
        context.outputArea = outputArea;
        context.parameters = &parameters;
        context.abortTester = abortTester;
        // A scale of 0.25 gives an inverseScale of 4.0.
        context.inverseScale = 1.0 / scale;
        context.mode = kThumbnailMode;
        context.randomSeed = imageProperty;
        context.maskFromTransparency = maskFromTransparency;
        context.batchCapable = batchCapable;

        std::unique_ptr<Image<unsigned char>> weighted;
        if (organization.hasAlpha && organization.alphaMode != 0)
        {
            // Premultiplied on a copy: source is shared and const, and its straight colours are
            // still needed when no scaling takes place.
            weighted = std::make_unique<Image<unsigned char>>(organization, source->area);
            weighted->CopyFrom(*source, source->area);
            PremultiplyAlpha(*weighted);
        }

        pipeline->InvalidateCachedResults(true);
        pipeline->Prepare(parameters);
        IntRect requested;
        filter->requiredInputArea(outputArea, parameters, requested);
        // Clipped to outputArea, so the area divided into blocks never reaches beyond the picture
        // they are copied into.
        std::vector<IntRect> const blocks = pipeline->DivideIntoBlocks(requested.Intersection(outputArea));
        context.blockCount = int(blocks.size());
        output = std::make_shared<Image<unsigned char>>(organization, outputArea);
        ThumbnailSource reads{*source, weighted.get()};
        // Every task on this thread, its progress kept by no one.
        auto runHere = [&](RenderStage<unsigned char>& stage) {
            // Asked before a stage makes its tasks, so an abort between stages starts no further
            // work.
            if (abortTester->AbortRequested())
                return BFResult(BFResult::kAborted);
            BFResult result(BFResult::kSuccess);
            for (auto const& task : stage.DivideIntoTasks(1, context))
            {
                task->SetProgressSink(std::make_shared<RenderStageTaskProgress>());
                CombineResults(result, ProcessTask<unsigned char>()(task));
            }
            return result;
        };
        for (size_t i = 0; i < blocks.size(); ++i)
        {
            context.blockIndex = int(i);
            auto block = std::make_shared<Image<unsigned char>>(organization, blocks[i]);
            BFResult const result = RunStages(*pipeline, context, organization, block, reads, runHere);
            // Output is already allocated here and may hold earlier blocks, so a caller must go by
            // the result, not by output being set.
            if (!result.Succeeded())
                return result;
            output->CopyFrom(*block, blocks[i]);
        }
        return BFResult(BFResult::kSuccess);
    }
    catch (std::bad_alloc const&)
    {
        // Drops a partly filled picture, so that running out of memory leaves no output behind.
        output.reset();
        return BFResult(BFResult::kOutOfMemory);
    }
}

} // namespace amplon
