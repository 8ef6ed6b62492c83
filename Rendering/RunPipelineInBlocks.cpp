/*
 * Renders a request's output area block by block through the stages of a pipeline and reports the
 * outcome as a result code. Run checks the request, maps the requested source area to output
 * pixels, builds the stages and fills one set of parameters that the blocks share. For each block,
 * Render walks the stages backwards to learn which area each must produce, picks the input image
 * or a cached start, and then walks forwards, handing each stage's output to the next as its
 * input. Areas replaced for a Transform stage on the way back are restored on the way forward once
 * that stage is passed. The first block that does not succeed ends the run, and the outer function
 * turns exceptions into codes.
 */
#include "RunPipelineInBlocks.h"

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "DummyAbortTester.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "MediaCacheInterface.h"
#include "MediaParams.h"
#include "OrientationGeometry.h"
#include "PipelineRunRequest.h"
#include "ProgressAbortDelegate.h"
#include "ProgressRange.h"
#include "RenderAbortException.h"
#include "RenderInBlocksProgress.h"
#include "RenderParameters.h"
#include "RenderPipeline.h"
#include "RenderStage.h"
#include "StageImagePool.h"

#include <QElapsedTimer>
#include <QSettings>

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// The areas a "Transform" stage replaces for the stages up to itself.
struct SavedAreas
{
    IntRect fullSourceArea;
    IntRect requestedSourceArea;
    IntRect sourceArea;
    IntRect inputArea;
    IntRect orientedArea;
    IntRect outputArea;
    double inverseScale = 1.0;
};

SavedAreas SaveAreas(const RenderParameters& p)
{
    // The values must follow the member order of SavedAreas: six of them have the same type, so a
    // swapped pair would still compile.
    return {p.fullSourceArea, p.requestedSourceArea, p.sourceArea, p.inputArea,
            p.orientedArea,   p.outputArea,          p.inverseScale};
}

void RestoreAreas(RenderParameters& p, const SavedAreas& saved)
{
    p.fullSourceArea = saved.fullSourceArea;
    p.requestedSourceArea = saved.requestedSourceArea;
    p.sourceArea = saved.sourceArea;
    p.inputArea = saved.inputArea;
    p.orientedArea = saved.orientedArea;
    p.outputArea = saved.outputArea;
    p.inverseScale = saved.inverseScale;
}

bool ProfilingEnabled()
{
    // The application's own settings, where the Debug menu turns it on.
    static const bool enabled = [] {
        // Read on the first call only; a later change of the setting goes unnoticed until the
        // process starts again.
        QSettings settings;
        return settings.value(QStringLiteral("Debug/ProfileRenderStage"), false).toBool();
    }();
    return enabled;
}

// Stands in for runs without a progress object, so that abortTester is never null.
AbortTester& NeverAborts()
{
    static DummyAbortTester tester;
    return tester;
}

// Compares the buffers as byte ranges, so two views cut from one image at different offsets are
// recognised when their ranges overlap. With a starting at 1000 and b at 1400, a bufferSize of 500
// in a gives true and one of 400 gives false. Two buffers whose data is null count as sharing.
bool SharesMemory(const BFImageBuffer& a, const BFImageBuffer& b)
{
    if (a.data == b.data)
        return true;
    auto const* const aStart = static_cast<const unsigned char*>(a.data);
    auto const* const bStart = static_cast<const unsigned char*>(b.data);
    return (aStart > bStart && aStart < bStart + b.bufferSize) || (bStart > aStart && bStart < aStart + a.bufferSize);
}

std::shared_ptr<BFImageBuffer> PrivateCopy(const BFImageBuffer& image)
{
    auto copy = std::make_shared<BFImageBuffer>(image.organization, image.area, image.bytesPerSample, image.userFlag);
    copy->CopyFrom(image.area, image);
    return copy;
}

// The request's source and the block's input give way to a header without
// pixels that keeps their description: the stages after the first read only
// that. The pixels are freed here when the caller handed its hold over.
void LetSourceGo(PipelineRunRequest& request, RenderParameters& p)
{
    BFImageBuffer const& input = *p.inputImage;
    auto description = std::make_shared<BFImageBuffer>(input.organization, IntRect(), input.bytesPerSample,
                                                        input.userFlag);
    description->maxValue = input.maxValue;
    // Assigned last, since input refers into the image that this line may destroy.
    p.inputImage = std::move(description);
    request.source.reset();
}

// The image must cover the whole destination area and have the same sample layout. A destination
// of 100 rows cannot be filled from an image that holds only the first 90 of them.
bool CanFill(const BFImageBuffer& destination, const BFImageBuffer& image)
{
    return destination.area.EnclosedBy(image.area) && destination.bytesPerSample == image.bytesPerSample &&
           destination.pixelStride == image.pixelStride && destination.IsPlanar() == image.IsPlanar();
}

// Renders the blocks of one run one after another. It holds references to the request, the
// parameters, the cache and the progress, which must outlive it, and changes the request and the
// parameters as it goes.
class BlockRun
{
public:
    BlockRun(PipelineRunRequest& request_, RenderPipeline& pipeline_, RenderParameters& p_,
             ActiveItemRenderCacheInterface& cache_, RenderInBlocksProgress& progress_, const IntRect& outputArea_,
             bool timing_)
        : request(request_),
          pipeline(pipeline_),
          p(p_),
          cache(cache_),
          progress(progress_),
          outputArea(outputArea_),
          timing(timing_)
    {
    }

    int Render(int b, const IntRect& block);

private:
    void HandleTransform(size_t i, Vector2<int>& size, const Vector2<int>& sizeBefore);

    PipelineRunRequest& request;
    RenderPipeline& pipeline;
    RenderParameters& p;
    ActiveItemRenderCacheInterface& cache;
    RenderInBlocksProgress& progress;
    // Belongs to the whole run and is passed to the stages beside the area needed for the single
    // block.
    IntRect const outputArea;
    bool const timing;
    // One entry per stage index, null where the stage replaced no areas; made anew for each block.
    std::vector<std::unique_ptr<SavedAreas>> saved;
};

// Gives the stages in front of a Transform stage areas that describe the image before the
// transform. It must run during the backward pass, because the stages asked after it already read
// the new values. size comes in as the stage's input size and goes out capped to the item's pixel
// size; sizeBefore is the stage's output size.
void BlockRun::HandleTransform(size_t i, Vector2<int>& size, const Vector2<int>& sizeBefore)
{
    // Saved per stage, so that several Transform stages (one per layer)
    // each put back what was in force after them.
    saved[i].reset(new SavedAreas(SaveAreas(p)));
    // Without an item of known size the input size counts as the full size, and inverseScale comes
    // out as 1.
    int fullWidth = size.x;
    int fullHeight = size.y;
    if (request.item && request.item->pixelWidth() > 0 && request.item->pixelHeight() > 0)
    {
        fullWidth = request.item->pixelWidth();
        fullHeight = request.item->pixelHeight();
        // No more pixels are asked for than the item has: a width of 6000 wanted from an item 4000
        // wide becomes 4000.
        size.x = std::min(size.x, fullWidth);
        size.y = std::min(size.y, fullHeight);
    }
    p.inputArea = IntRect(0, 0, size.x, size.y);
    p.outputArea = p.inputArea;
    p.orientedArea = IntRect(0, 0, sizeBefore.x, sizeBefore.y);
    p.fullSourceArea = IntRect(0, 0, fullWidth, fullHeight);
    p.requestedSourceArea = p.fullSourceArea;
    p.sourceArea = p.fullSourceArea;
    // The scales of both axes are averaged. An item of 4000 by 3000 read at 1000 by 750 gives 0.25
    // for each, so inverseScale is 4.
    double const meanScale = (double(size.x) / fullWidth + double(size.y) / fullHeight) / 2.0;
    p.inverseScale = meanScale > 0.0 ? 1.0 / meanScale : 1.0;
}

// Returns a BFResult code. Blocks must come in ascending order, because the one numbered
// blockCount - 1 may let the source go.
int BlockRun::Render(int b, const IntRect& block)
{
    p.blockIndex = b;
    // Refers to the block's part of the caller's destination, so that a last stage writing it
    // writes the caller's image.
    p.outputImage = request.destination ? std::make_shared<BFImageBuffer>(*request.destination, block) : nullptr;
    QElapsedTimer timer;
    timer.start();

    // A copy of the list, which keeps the stages alive for the whole block whatever happens to the
    // pipeline's own list.
    std::vector<std::shared_ptr<RenderStage>> const stages = pipeline.stages;
    size_t const n = stages.size();
    std::vector<IntRect> stageOutputAreas(n);
    std::vector<IntRect> stageInputImageRects(n);
    std::vector<Vector2<int>> stageOutputSizes(n);
    // Cleared first, since resize alone would keep the previous block's entries and the forward
    // pass would restore them.
    saved.clear();
    saved.resize(n);

    // Backward pass: what every stage must produce and needs.
    IntRect rect = block;
    // The last stage has to produce the block itself, in an image as large as the output frame.
    Vector2<int> size(request.outputFrame.Width(), request.outputFrame.Height());
    int transformIndex = -1;
    // Counts from n - 1 down to 0. The decrement sits in the test because an unsigned index cannot
    // go below zero to end the loop.
    for (size_t k = n; k-- > 0;)
    {
        RenderStage& stage = *stages[k];
        stageOutputAreas[k] = rect;
        stageOutputSizes[k] = size;
        Vector2<int> const sizeBefore = size;
        // A copy, because the call below writes rect: passing rect for both arguments would change
        // the wanted area while the stage still reads it.
        IntRect const needed = rect;
        stage.RequiredInputArea(needed, outputArea, p, size, rect);
        // For this kind the stages in front must produce their whole images, not just the part
        // this block needs.
        if (p.kind == ActiveItemRenderCacheInterface::kRenderAllLayers)
            rect = IntRect(0, 0, size.x, size.y);
        // A Transform stage that keeps the image size goes through like other stages, without
        // areas of its own.
        if (size != sizeBefore && stage.name == QLatin1String("Transform"))
        {
            HandleTransform(k, size, sizeBefore);
            transformIndex = static_cast<int>(k);
        }
        stageInputImageRects[k] = IntRect(0, 0, size.x, size.y);
        // A stage may ask for more than its input image has. A range of -8 to 520 in an image 512
        // wide becomes 0 to 512, and that is what the stage in front must produce.
        rect.Intersect(stageInputImageRects[k]);
    }

    // rect and size now describe what the first stage reads: the needed area, and the size of the
    // image it lies in.
    if (transformIndex != -1)
    {
        // The image is read again from the item at the size the stages before the transform need.
        // Without a usable item the given source stays.
        if (request.item && !request.item->isNull())
        {
            // Taken before the source is dropped, because the read is asked for the same
            // description.
            PixelOrganization const organization = request.source->organization;
            int const maxValue = request.source->maxValue;
            bool const userFlag = request.source->userFlag;
            // Dropped before the read, so that old and new pixels need not be in memory together
            // when this was the last hold. It also leaves the source null when nothing is read,
            // which ends the block below.
            request.source.reset();
            if (MediaCacheInterface* const mediaCache = MediaCacheInterface::instance())
                mediaCache->readRawImageFromDisk(*request.item, *p.params, rect, IntRect(0, 0, size.x, size.y),
                                                 p.kind, request.source, request.progressAbort.get(), userFlag,
                                                 organization, maxValue, true);
        }
        // Asked before the missing source is, since a read that was aborted would otherwise be
        // reported as a failure.
        if (request.progressAbort && request.progressAbort->AbortRequested())
            return BFResult::kAborted;
        if (!request.source)
            return BFResult::kFailure;
    }

    // The last block of a run without a Transform stage reads the source only
    // into the stages' first image of their own: after that the run's holds
    // on it go. A source the caller handed over may go row by row already.
    p.inputImage.reset();
    bool sourceHeld = request.releaseSource && transformIndex == -1 && b + 1 == p.blockCount;
    // Asked after the previous block's view is gone and before this block's is made, because such
    // a view is a hold on the memory too.
    bool const sourceAlone = sourceHeld && request.source.use_count() == 1 && request.source->HoldsItsMemoryAlone();

    // The block's input.
    if (!rect.EnclosedBy(request.source->area))
    {
        // The source may cover only part of what is needed. Needing columns 0 to 600 from a source
        // of 0 to 512 leaves 0 to 512, and inputArea passes that on to the stages.
        rect.Intersect(request.source->area);
        p.inputArea = rect;
    }
    // An empty area leaves inputImage null, and a run from the first stage then starts without a
    // current input.
    if (!rect.IsEmpty())
        p.inputImage = std::make_shared<BFImageBuffer>(*request.source, rect);

    std::vector<double> costs(n);
    double totalCost = 0.0;
    for (size_t k = 0; k < n; ++k)
    {
        // The costs only decide how much of the block's progress each stage gets.
        costs[k] = stages[k]->RelativeCost(p);
        totalCost += costs[k];
    }

    // Cached start.
    std::vector<int> keep;
    size_t first = 0;
    p.currentInput.reset();
    // While requestValues holds something, no stage is skipped: no cached start is looked for
    // here, and a hit in the forward pass still goes through Process.
    if (pipeline.cachedStartAllowed && cache.requestValues.isEmpty())
    {
        int start = -1;
        pipeline.FindCachedStartStage(cache, p, stageOutputAreas, start, p.currentInput, keep);
        // start is the stage whose cached result becomes the first input, or -1 for none, so the
        // work begins one stage later. With five stages, 2 gives 3, -1 gives 0, and 4 gives 5,
        // which leaves no stage to run.
        first = static_cast<size_t>(std::min<long long>(std::max(start + 1, 0), static_cast<long long>(n)));
        QSet<int> const maskSet = pipeline.MaskStagesToRender(static_cast<int>(first), p.params);
        DropStaleStageResults(cache, static_cast<int>(first), static_cast<int>(n), maskSet);
        cache.RememberRun(static_cast<int>(first), static_cast<int>(n), maskSet);
        // Done here for all kept stages within the pipeline, and once more in the forward pass
        // after a kept stage has been processed.
        for (int k : keep)
            if (k >= 0 && static_cast<size_t>(k) < n)
                cache.KeepStageResults(k, stages[size_t(k)]->cacheName());
    }
    if (first == 0)
        p.currentInput = p.inputImage;

    // Every stage was found in the cache: the start image is the result.
    if (n > 0 && first == n && p.outputImage)
    {
        // The forward loop does not run in this case, so nothing else would write the destination:
        // an image that cannot fill it must end the block.
        if (!p.currentInput || !CanFill(*p.outputImage, *p.currentInput))
            return BFResult::kFailure;
        p.outputImage->CopyFrom(p.outputImage->area, *p.currentInput);
    }

    // Skipped Transform stages still put back what follows them.
    for (size_t j = 0; j < first; ++j)
    {
        // Must go in ascending order, like the forward pass. With Transform stages at 2 and 5, the
        // backward pass saved the run's areas at 5 and those set for stage 5 at 2, so passing 2
        // and then 5 ends with the run's own.
        if (saved[j])
            RestoreAreas(p, *saved[j]);
        if (timing)
            LogStageRun(static_cast<int>(j), stages[j], true, false, b, block, 0, true);
    }

    // Forward pass. inputIsCached: the current input is a result the cache
    // holds, so it must not change.
    bool inputIsCached = first > 0 && p.currentInput;
    bool outputIsCached = false;
    p.currentOutput.reset();
    double progressStart = 0.0;
    for (size_t s = first; s < n; ++s)
    {
        RenderStage& stage = *stages[s];
        timer.restart();
        // currentOutput is null at the first stage and after a skipped one that was not the last;
        // currentInput then stays and holds the cached image, if the skip put one there.
        if (p.currentOutput)
        {
            p.currentInput = p.currentOutput;
            inputIsCached = outputIsCached;
        }
        // Without this the image would have two holders, and the use count tested below could not
        // be 1.
        p.currentOutput.reset();
        outputIsCached = false;
        // Looks at the memory and not at the stage's position, because a stage that hands its
        // input on keeps the source in use for the next one.
        if (sourceHeld && p.inputImage && p.currentInput && !SharesMemory(*p.currentInput, *p.inputImage))
        {
            LetSourceGo(request, p);
            sourceHeld = false;
        }
        bool const last = s + 1 == n;
        // The last stage finds its output image already there and writes into the destination; the
        // others find null.
        if (last)
            p.currentOutput = p.outputImage;
        p.stageOutputArea = stageOutputAreas[s];

        bool hit = false;
        if (stage.cacheable)
        {
            std::shared_ptr<ActiveImageCacheEntry> entry;
            bool ok = stage.LoadFromCache(cache, p, stageOutputAreas[s], entry);
            if (entry)
            {
                // An entry that reports its image as missing is no hit, whatever the lookup
                // returned.
                ok = ok && !entry->imageMissing;
                // Only a valid result may stand in for the stage's input.
                if (ok && entry->image)
                {
                    p.currentInput = entry->image;
                    inputIsCached = true;
                }
            }
            if (ok)
            {
                hit = true;
                // With requestValues the stage is processed even on a hit, and reads the cached
                // image when the entry has one.
                bool skip = cache.requestValues.isEmpty();
                if (skip && last && p.outputImage)
                {
                    // The last stage writes the destination: a hit fills it,
                    // and a hit that cannot is processed instead.
                    skip = entry && entry->image && CanFill(*p.outputImage, *entry->image);
                    if (skip)
                        p.outputImage->CopyFrom(p.outputImage->area, *entry->image);
                }
                if (skip)
                {
                    // A skipped stage does not reach the end of the loop body, so it restores the
                    // areas itself; otherwise the later stages would work with those from before
                    // the transform.
                    if (saved[s])
                        RestoreAreas(p, *saved[s]);
                    if (timing)
                        LogStageRun(static_cast<int>(s), stages[s], true, p.currentOutput != nullptr, b, block,
                                    static_cast<int>(timer.elapsed()), false);
                    // The skipped stage's share is not added to progressStart.
                    continue;
                }
            }
        }

        // With costs of 1, 3 and 4 the second stage gets 3/8 and reports from 0.125 to 0.5. A
        // total of zero gives equal shares instead of a division by zero.
        double const share = totalCost > 0.0 ? costs[s] / totalCost : 1.0 / double(n);
        // The clamp keeps rounding in the summed shares from pushing the end past 1.
        double const progressEnd = std::min(1.0, std::max(0.0, progressStart + share));
        auto sink = std::make_shared<ProgressRange>(progress.RootSink(), progress.MapProgress(progressStart),
                                                    progress.MapProgress(progressEnd));

        p.stageInputSize = stageInputImageRects[s].Size();
        p.orientedArea = IntRect(0, 0, stageOutputSizes[s].x, stageOutputSizes[s].y);

        if (stage.writesInputInPlace && inputIsCached && p.currentInput)
        {
            p.currentInput = PrivateCopy(*p.currentInput);
            // The copy belongs to this run alone, so it can pass the test for a writable input
            // below.
            inputIsCached = false;
        }
        // Held only to tell whether the output hands a cached input on: an
        // input nothing else holds may go as soon as the stage lets it go.
        std::shared_ptr<BFImageBuffer> const input = inputIsCached ? p.currentInput : nullptr;

        // Allows the stage to reuse the input's memory for itself. The conditions rule out each
        // other user in turn: the cache, a second pointer to the image, another view of its
        // memory, the block's source and the destination. The local input is null in this case and
        // does not raise the use count.
        p.currentInputWritable = !inputIsCached && p.currentInput && p.currentInput.use_count() == 1 &&
                                 p.currentInput->HoldsItsMemoryAlone() &&
                                 !(p.inputImage && SharesMemory(*p.currentInput, *p.inputImage)) &&
                                 !(p.outputImage && SharesMemory(*p.currentInput, *p.outputImage));
        // Set only while the stage reads the block's own view of a source nobody else holds; an
        // input with other memory gets false.
        p.currentInputReadOnce = sourceAlone && !inputIsCached && p.currentInput && p.currentInput == p.inputImage;
        BFResult const r = stage.Process(p, sink, cache);
        // Both flags are valid for this one call, and are taken back before the result is checked
        // so that an error return leaves neither set.
        p.currentInputWritable = false;
        p.currentInputReadOnce = false;
        if (r.code != BFResult::kSuccess)
            return r.code;

        // A stage that hands its input on as its output passes on a cached
        // image too.
        outputIsCached = inputIsCached && input && p.currentOutput && SharesMemory(*p.currentOutput, *input);
        if (stage.cacheable)
        {
            // The destination belongs to the caller, so the cache gets its
            // own copy of a last stage's result.
            std::shared_ptr<BFImageBuffer> result = p.currentOutput;
            // The copy is made only when there is an item and a media cache. The same condition
            // decides below whether the output counts as cached.
            if (last && result && cache.HasItem() && MediaCacheInterface::instance())
                result = PrivateCopy(*result);
            // Stored before a Transform stage puts back the areas, under the
            // same block input area that the lookup uses.
            stage.StoreInCache(cache, p, result);
            // The cache may now hold this very image, so the next stage must not write into it.
            outputIsCached = outputIsCached || (cache.HasItem() && MediaCacheInterface::instance());
        }
        if (saved[s])
            RestoreAreas(p, *saved[s]);
        if (std::find(keep.begin(), keep.end(), static_cast<int>(s)) != keep.end())
            cache.KeepStageResults(static_cast<int>(s), stage.cacheName());

        progressStart = progressEnd;
        if (timing)
            LogStageRun(static_cast<int>(s), stages[s], hit, p.currentOutput != nullptr, b, block,
                        static_cast<int>(timer.elapsed()), false);
    }
    // Also reached when every stage was skipped, so a block taken from the cache counts as
    // progress too.
    progress.NextBlock(b + 1);
    return BFResult::kSuccess;
}

int Run(PipelineRunRequest& request, RenderPipeline& pipeline)
{
    // An empty source area is refused here because its width and height are divisors below.
    if (!request.source || request.fullSourceArea.IsEmpty())
        return BFResult::kFailure;
    // Takes the place of a cache the request does not bring, so that the stages can be given a
    // reference in any case.
    ActiveItemRenderCacheInterface unbound;
    ActiveItemRenderCacheInterface& cache = request.cache ? *request.cache : unbound;
    // A reused pipeline object starts every run able to load from the cache.
    pipeline.resultStored = false;
    bool const timing = ProfilingEnabled() && (cache.HasItem() || request.kind == 0);

    double const sx = double(request.outputFrame.Width()) / request.fullSourceArea.Width();
    double const sy = double(request.outputFrame.Height()) / request.fullSourceArea.Height();
    IntRect const& r = request.requestedSourceArea;
    // Adding 0.5 before floor rounds to the nearest pixel, for negative edges too, where a plain
    // cast would cut towards zero. With a frame 1000 wide for a source 4000 wide, a right edge at
    // 1003 gives 250.75 and becomes 251.
    IntRect const outputArea(int(std::floor(r.left * sx + 0.5)), int(std::floor(r.top * sy + 0.5)),
                             int(std::floor(r.right * sx + 0.5)), int(std::floor(r.bottom * sy + 0.5)));
    double const meanScale = (sx + sy) / 2.0;
    double const inverseScale = meanScale > 0.0 ? 1.0 / meanScale : 0.0;

    IntRect area;
    pipeline.InputAreaForOutputArea(outputArea, request.inputAreaHint, request.mediaParams, area, inverseScale);
    if (request.destination)
        area.Intersect(request.destination->area);
    else
        area.MakeEmpty();
    // An empty area is an error only with a destination, where it means that nothing of it would
    // be written. Without one the area was emptied just above and the run goes on.
    if (area.IsEmpty() && request.destination)
        return BFResult::kFailure;

    pipeline.Prepare(request.prepareFlag);
    pipeline.BuildStages(request.mediaParams, request.kind);
    // Checked once here, since Render uses the stages without testing them.
    for (auto const& stage : pipeline.stages)
        if (!stage)
            return BFResult::kFailure;
    std::vector<IntRect> const blocks = pipeline.DivideIntoBlocks(area, request.mediaParams);

    RenderInBlocksProgress progress(blocks, request.progressAbort.get());

    // The run's own parameters. p keeps a plain pointer to them, so they must live until the last
    // block is done.
    std::unique_ptr<MediaParams> params(new MediaParams(request.mediaParams));
    RenderParameters p;
    p.fullSourceArea = request.fullSourceArea;
    p.sourceArea = request.fullSourceArea;
    p.requestedSourceArea = request.requestedSourceArea;
    p.inputArea = request.outputFrame;
    StoredToOrientedRect(request.orientation, request.outputFrame, request.outputFrame, p.orientedArea);
    p.outputArea = outputArea;
    p.itemValue = request.itemValue;
    p.itemSize = request.itemSize;
    p.itemOrientation = request.item ? request.item->orientation() : 0;
    p.extraFlag = request.extraFlag;
    p.kind = request.kind;
    p.requestValue = request.requestValue;
    p.taskCount = request.taskCount;
    p.extra = request.extra;
    p.selectionMask = request.selectionMask;
    p.params = params.get();
    p.abortTester = request.progressAbort ? static_cast<AbortTester*>(request.progressAbort.get()) : &NeverAborts();
    p.inverseScale = inverseScale;
    p.alphaFlag = request.alphaFlag && request.source->organization.hasAlpha;
    p.blockCount = static_cast<int>(blocks.size());
    // One pool for the whole run, shared by its blocks.
    p.imagePool = std::make_shared<StageImagePool>();

    BlockRun run(request, pipeline, p, cache, progress, outputArea, timing);
    for (size_t b = 0; b < blocks.size(); ++b)
    {
        // Blocks finished before a failing one stay written in the destination.
        int const result = run.Render(static_cast<int>(b), blocks[b]);
        if (result != BFResult::kSuccess)
            return result;
    }
    return BFResult::kSuccess;
}

}  // namespace

// Returns a BFResult code and lets no exception out. The request is changed by a run: afterwards
// its source may be gone or, with a Transform stage, replaced by the image read for a block, so a
// caller must not count on finding it as it was.
int RunPipelineInBlocks(PipelineRunRequest& request, std::shared_ptr<RenderPipeline>& pipeline)
{
    if (!pipeline)
        return BFResult::kFailure;
    // Whatever escapes is a failure: a run never reports success over pixels
    // it did not write.
    try
    {
        return Run(request, *pipeline);
    }
    catch (RenderAbortException const&)
    {
        // Caught apart from the rest, so that a cancelled run can be told from a broken one.
        return BFResult::kAborted;
    }
    catch (std::bad_alloc const&)
    {
        return BFResult::kOutOfMemory;
    }
    catch (...)
    {
        return BFResult::kFailure;
    }
}

void LogStageRun(int stageIndex, const std::shared_ptr<RenderStage>& stage, bool cacheHit, bool cacheHitKnown,
                 int blockIndex, const IntRect& block, int milliseconds, bool skipped)
{
    if (stage)
        LogToConsole(StageRunLogLine(stageIndex, *stage, cacheHit, cacheHitKnown, blockIndex, block, milliseconds,
                                     skipped));
}

// Pads the columns to fixed widths so that the lines of a run align. A longer value is not cut,
// since rightJustified only pads by default; it shifts the rest of its line.
QString StageRunLogLine(int stageIndex, const RenderStage& stage_, bool cacheHit, bool cacheHitKnown, int blockIndex,
                        const IntRect& block, int milliseconds, bool skipped)
{
    RenderStage const* const stage = &stage_;
    QString hitText;
    // For these stages, as for those that are not cacheable, the text comes from the stage's own
    // CacheHit diagnostic and is blank when there is none.
    bool const ownsHitText = stage->name == QLatin1String("GenerateBaseLayer") ||
                             stage->name.startsWith(QLatin1String("MaskGen"), Qt::CaseSensitive);
    if (stage->cacheable && !ownsHitText)
    {
        // An unknown outcome leaves the column blank instead of claiming a miss.
        if (cacheHitKnown)
            hitText = cacheHit ? QStringLiteral("true") : QStringLiteral("false");
    }
    else
    {
        hitText = stage->diagnostics.value(QStringLiteral("CacheHit")).toString();
    }
    // Set last, so that it replaces whatever was found above.
    if (skipped)
        hitText = QStringLiteral("skip");

    // Built piece by piece so that a stage name holding "%" stays as it is.
    QString const line = QStringLiteral("RunSinglePipeline: Layer[") + QString::number(stage->layer).rightJustified(2) +
                         QStringLiteral("] Stage[") + QString::number(stageIndex).rightJustified(2) +
                         QStringLiteral("] Name[") + stage->name.rightJustified(20) + QStringLiteral("] CacheHit[") +
                         hitText.rightJustified(5) + QStringLiteral("] Time[") +
                         QString::number(milliseconds).rightJustified(4) + QStringLiteral(" ms] Block[") +
                         QString::number(blockIndex).rightJustified(2) + QStringLiteral(": (") +
                         QString::number(block.left) + QLatin1Char('x') + QString::number(block.top) +
                         QStringLiteral(")-(") + QString::number(block.right) + QLatin1Char(',') +
                         QString::number(block.bottom) + QStringLiteral(")]");
    return line;
}
