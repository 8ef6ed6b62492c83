#include "RenderJob.h"

#include <QThread>

#include <cmath>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "BFDebugUtil.h"
#include "BFImageUtilsScaling.h"
#include "BandedScale.h"
#include "FilterRenderGuard.h"
#include "FinalRenderingAbort.h"
#include "FinalRenderingProgress.h"
#include "Image.h"
#include "JoinStageTasks.h"
#include "PoolWorkQueue.h"
#include "ProgressRange.h"
#include "RecycledMappings.h"
#include "RenderMemory.h"
#include "RunStageTasks.h"
#include "RunStages.h"
#include "SingleChannelImage.h"
#include "TileSizeForMemory.h"

namespace amplon {

namespace {

void Log(std::string const& text)
{
    BF_WriteToConsole("Amplon render: " + text);
}

// Copies and conversions of whole blocks take long enough to be felt: they
// go in bands of rows, with the event loop turned between them.
constexpr int kBandRows = 64;

template <typename Work>
void InBands(IntRect const& area, EventTurns& turns, Work work)
{
    for (int top = area.top; top < area.bottom; top += kBandRows)
    {
        work(IntRect(area.left, top, area.right, std::min(area.bottom, top + kBandRows)));
        turns.Maybe();
    }
}

template <typename T>
void CopyInBands(Image<T>& to, Image<T> const& from, IntRect const& area, EventTurns& turns)
{
    InBands(area.Intersection(to.area).Intersection(from.area), turns,
            [&](IntRect const& band) { to.CopyFrom(from, band); });
}

// 16-bit samples to 8: (v 255 + 16384) >> 15.
void ConvertInBands(Image<unsigned char>& to, Image<unsigned short> const& from, IntRect const& area, EventTurns& turns)
{
    int const channels = std::min(from.organization.totalChannels, to.organization.totalChannels);
    InBands(area.Intersection(to.area).Intersection(from.area), turns, [&](IntRect const& band) {
        for (int y = band.top; y < band.bottom; ++y)
        {
            unsigned short const* p = from.PixelAt(band.left, y);
            unsigned char* q = to.PixelAt(band.left, y);
            for (int x = band.left; x < band.right; ++x, p += from.pixelStep, q += to.pixelStep)
                for (int c = 0; c < channels; ++c)
                    q[c] = static_cast<unsigned char>((uint32_t(p[c]) * 255u + 16384u) >> 15);
        }
    });
}

// Freeing a block's pages takes tens of milliseconds for large blocks: it
// is left to a thread of the pool, away from the event loop.
template <typename Buffer>
void ReleaseElsewhere(std::shared_ptr<Buffer>& buffer)
{
    if (!buffer)
        return;
    PoolWorkQueue::Post([held = std::move(buffer)]() mutable { held.reset(); });
    buffer.reset();
}

template <typename T>
void CopyOrScale(Image<T>& destination, Image<T> const& source, Vector2<int> const& wholeSize, EventTurns& turns)
{
    if (source.area == IntRect(0, 0, wholeSize.x, wholeSize.y))
    {
        CopyInBands(destination, source, destination.area, turns);
        return;
    }
    BandedScale(destination, source, source.area, IntRect(0, 0, wholeSize.x, wholeSize.y), BFImageUtils::Bilinear,
                kBandRows, [&turns] { turns.Maybe(); });
}

// A final render's pixels: from the host or the job's buffers, copied in
// bands with the event loop turned, inputs freed on the pool.
template <typename T>
struct JobSource
{
    RenderJob& job;
    EventTurns& turns;

    std::shared_ptr<Image<T>> Shared(IntRect const& area, Vector2<int> const& size)
    {
        return job.SharedSource<T>(area, size);
    }
    BFResult Read(Image<T>& input, Vector2<int> const& size) { return job.ReadSourcePixels(input, size); }
    BFResult ReadSecond(BFImageBuffer& extra) { return job.ReadSourcePixels(extra, extra.area.Size()); }
    void Copy(Image<T>& to, Image<T> const& from, IntRect const& area) { CopyInBands(to, from, area, turns); }
    void Retire(std::shared_ptr<Image<T>>& input) { ReleaseElsewhere(input); }
};

} // namespace

BFResult RenderJob::Render()
{
    if (!filter)
    {
        Log("no filter to render with");
        return BFResult(BFResult::kFailure);
    }
    // The wait loop turns the event loop, from where a second render could
    // reach the same pipelines and analysis.
    FilterRenderGuard const guard(*filter);
    if (!guard.Held())
    {
        Log("refused: this filter is already rendering");
        return BFResult(BFResult::kFailure);
    }
    // The meshes' tables kept from tile to tile go back with the render.
    struct ReleaseKept
    {
        ~ReleaseKept() { RecycledMappings::ReleaseAll(); }
    } const releaseKept;
    switch (BytesPerChannel())
    {
    case 1:
        return RenderWith<unsigned char>(*filter->pipeline());
    case 2:
        return RenderWith<unsigned short>(*filter->pipeline16());
    default:
        Log("unsupported sample size");
        return BFResult(BFResult::kFailure);
    }
}

int RenderJob::BytesPerChannel()
{
    if (host)
        return host->bytesPerChannel();
    return source ? source->bytesPerSample : 0;
}

bool RenderJob::AbortRequested()
{
    return delegate ? delegate->AbortRequested() : false;
}

void RenderJob::UpdateProgress(double fraction)
{
    if (delegate)
        delegate->UpdateProgress(fraction);
}

bool RenderJob::HasMask()
{
    if (host)
        return host->hasMask();
    return bool(scaledMaskSource);
}

BFResult RenderJob::ReadSourcePixels(BFImageBuffer& buffer, Vector2<int> const& wholeSize)
{
    if (host)
        return host->readScaledInputPixels(buffer, wholeSize);
    if (!source)
        return BFResult(BFResult::kFailure);
    if (buffer.bytesPerSample == 1 && source->bytesPerSample == 2)
    {
        // Only what the buffer holds is converted when no scaling is asked.
        Image<unsigned char> to(buffer);
        Image<unsigned short> const from(*source);
        bool const sameSize = from.area == IntRect(0, 0, wholeSize.x, wholeSize.y);
        if (sameSize)
        {
            ConvertInBands(to, from, to.area, turns);
            return BFResult(BFResult::kSuccess);
        }
        Image<unsigned char> eight(from.organization, from.area);
        ConvertInBands(eight, from, eight.area, turns);
        CopyOrScale(to, eight, wholeSize, turns);
        return BFResult(BFResult::kSuccess);
    }
    if (buffer.bytesPerSample == 1 && source->bytesPerSample == 1)
    {
        Image<unsigned char> to(buffer);
        CopyOrScale(to, Image<unsigned char>(*source), wholeSize, turns);
        return BFResult(BFResult::kSuccess);
    }
    if (buffer.bytesPerSample == 2 && source->bytesPerSample == 2)
    {
        Image<unsigned short> to(buffer);
        CopyOrScale(to, Image<unsigned short>(*source), wholeSize, turns);
        return BFResult(BFResult::kSuccess);
    }
    return BFResult(BFResult::kFailure);
}

BFResult RenderJob::WriteOutputPixels(BFImageBuffer& rendered)
{
    // A block finished while the user asked to stop is not delivered, and the
    // render says so: aborted, never done.
    if (FinalRenderingAbort::IsSet())
        return BFResult(BFResult::kAborted);
    if (host)
        return host->writeOutputPixels(rendered);
    if (!outputBuffer)
        return BFResult(BFResult::kFailure);
    InBands(rendered.area, turns, [&](IntRect const& band) { outputBuffer->CopyFrom(band, rendered); });
    return BFResult(BFResult::kSuccess);
}

BFResult RenderJob::Delivered()
{
    return BFResult(FinalRenderingAbort::IsSet() ? BFResult::kAborted : BFResult::kSuccess);
}

template <typename T>
bool RenderJob::InRenderLayout(BFImageBuffer const& buffer) const
{
    return buffer.bytesPerSample == int(sizeof(T)) && !buffer.IsPlanar() && !pixelOrganization.IsPlanar() &&
           buffer.organization.totalChannels == pixelOrganization.totalChannels &&
           buffer.pixelStride == int64_t(pixelOrganization.totalChannels) * int64_t(sizeof(T));
}

template <typename T>
bool RenderJob::RendersInPlace(IntRect const& block) const
{
    return !host && outputBuffer && block.EnclosedBy(outputBuffer->area) && InRenderLayout<T>(*outputBuffer);
}

template <typename T>
std::shared_ptr<Image<T>> RenderJob::SharedSource(IntRect const& area, Vector2<int> const& wholeSize) const
{
    if (host || !source || source->area != IntRect(0, 0, wholeSize.x, wholeSize.y) || !area.EnclosedBy(source->area) ||
        !InRenderLayout<T>(*source))
        return nullptr;
    return std::make_shared<Image<T>>(BFImageBuffer(BFImageBuffer(source, pixelOrganization), area));
}

BFResult RenderJob::ReadMaskPixels(IntRect const& area, BFImageBuffer& buffer)
{
    if (host)
        return host->readMaskPixels(area, buffer);
    if (!maskSource)
        return BFResult(BFResult::kFailure);
    buffer.CopyFrom(area, *maskSource);
    return BFResult(BFResult::kSuccess);
}

template <typename T>
BFResult RenderJob::RenderWith(RenderPipeline<T>& pipeline)
{
    IntRect const scaledSourceArea = sourceArea.ScaledWithRounding(scale);
    IntRect const scaledRenderArea = renderArea.ScaledWithRounding(scale);
    Vector2<int> outputSize;
    if (outputBuffer)
        outputSize = outputBuffer->area.Size();
    else
        filter->outputSize(mode, parameters, scaledSourceArea.Size(), outputSize);

    // Sizes come from settings files and the host: refuse what no machine
    // holds before anything is allocated.
    if (outputSize.x > kLargestOutputSide || outputSize.y > kLargestOutputSide)
    {
        Log("refused: an output side above " + std::to_string(kLargestOutputSide) + " pixels");
        return BFResult(BFResult::kOutOfMemory);
    }
    double const outputBytes = double(std::max(outputSize.x, 0)) * double(std::max(outputSize.y, 0)) *
                               double(pixelOrganization.totalChannels) * double(sizeof(T));
    // A host takes the blocks as they come; without one the output goes to
    // its sink a band at a time, with the render's working memory beside it.
    bool const fits = host ? outputBytes <= double(memoryBytes ? memoryBytes : RenderMemory::AvailableBytes())
                           : RenderMemory::Fits(outputSize, scaledSourceArea.Size(), pixelOrganization.totalChannels,
                                                int(sizeof(T)), memoryBytes);
    if (!outputBuffer && !fits)
    {
        Log("refused: the render needs more memory than is available");
        return BFResult(BFResult::kOutOfMemory);
    }

    IntRect requested;
    filter->requiredInputArea(scaledRenderArea, parameters, requested);
    IntRect const wholeOutput(0, 0, outputSize.x, outputSize.y);
    IntRect const area = requested.Intersection(wholeOutput);
    // Rows for a sink go out as they are finished, band by band from the
    // top, when the pipeline delivers them and the whole output is asked
    // for; otherwise the whole output is made first and handed over at the
    // end.
    bool const toSink = rowSink && !host && !outputBuffer;
    bool const streamed = toSink && pipeline.DeliversRows() && area == wholeOutput;

    std::unique_ptr<SingleChannelImage<T>> mask, scaledMask;
    if (HasMask())
    {
        mask = std::make_unique<SingleChannelImage<T>>(renderArea);
        BFResult const read = ReadMaskPixels(renderArea, *mask);
        if (!read.Succeeded())
            return read;
        if (scaledMaskSource)
        {
            scaledMask = std::make_unique<SingleChannelImage<T>>(scaledRenderArea);
            scaledMask->CopyFrom(scaledRenderArea, *scaledMaskSource);
        }
        else
            scaledMask = std::make_unique<SingleChannelImage<T>>(*mask);
    }

    FinalRenderingAbort abortTester;
    RenderContext<T> context;
    context.sourceArea = sourceArea;
    context.renderArea = renderArea;
    // The source holds the layer's pixels only: a document reaching past
    // them is not read.
    IntRect const whole = wholeSourceArea.Intersection(sourceArea);
    context.wholeSourceArea = whole.IsEmpty() ? sourceArea : whole;
    context.scaledSourceArea = scaledSourceArea;
    context.outputArea = IntRect(0, 0, outputSize.x, outputSize.y);
    context.scaledRenderArea = scaledRenderArea;
    context.scaledMask = scaledMask.get();
    context.mask = mask.get();
    context.parameters = &parameters;
    context.abortTester = &abortTester;
    context.inverseScale = 1.0 / scale;
    context.maskFromTransparency = maskFromTransparency;
    context.batchCapable = batchCapable;
    context.mode = mode;
    context.randomSeed = randomSeed;
    std::vector<IntRect> const blocks = area.IsEmpty() ? std::vector<IntRect>()
                                        : streamed     ? pipeline.DivideIntoBands(area, context)
                                                       : pipeline.DivideIntoBlocks(area);
    context.blockCount = int(blocks.size());
    FinalRenderingProgress progress(blocks);
    FinalRenderingAbort::Clear();

    pipeline.InvalidateCachedResults(true);
    pipeline.Prepare(parameters);
    // What the blocks handed one another goes with the render.
    struct EndOfRender
    {
        RenderPipeline<T>& pipeline;
        ~EndOfRender() { pipeline.Finished(); }
    } const endOfRender{pipeline};

    if (streamed)
        context.rowSink = rowSink;
    else if (toSink)
        outputBuffer = std::make_shared<BFImageBuffer>(pixelOrganization, context.outputArea, int(sizeof(T)));
    // The whole output made here for the sink goes with the render, however
    // it ends.
    struct MadeHere
    {
        std::shared_ptr<BFImageBuffer>& buffer;
        bool made;
        ~MadeHere()
        {
            if (made)
                buffer.reset();
        }
    } const madeHere{outputBuffer, toSink && !streamed};

    int const tasks = multiThreaded ? (taskCount > 0 ? taskCount : QThread::idealThreadCount()) : 1;
    for (size_t i = 0; i < blocks.size(); ++i)
    {
        context.blockIndex = int(i);
        // A caller's buffer of the block's layout is rendered into in place:
        // a block of its own and the copy from it would be a second output.
        bool const inPlace = RendersInPlace<T>(blocks[i]);
        // Streamed, the block's own image is never written: its strips go to
        // the sink.
        auto output = inPlace ? std::make_shared<Image<T>>(
                                    BFImageBuffer(BFImageBuffer(outputBuffer, pixelOrganization), blocks[i]))
                              : std::make_shared<Image<T>>(pixelOrganization, blocks[i]);
        double total = 0.0;
        for (auto const& stage : pipeline.stages)
            total += stage->RelativeCost(context);
        double start = 0.0;
        JobSource<T> source{*this, turns};
        // The tasks of a stage that runs with the next, from where its share
        // of the progress starts, and the input they read.
        std::vector<std::shared_ptr<RenderStageTask<T>>> held;
        double heldStart = 0.0;
        Image<T> const* heldInput = nullptr;
        auto runHeld = [&](std::vector<std::shared_ptr<RenderStageTask<T>>> later, double end) {
            ProgressRange stageRange(progress, heldStart, end);
            auto joined = JoinStageTasks<T>(std::move(held), std::move(later));
            held.clear();
            return RunStageTasks<T>(std::move(joined), stageRange, progress, delegate);
        };
        BFResult stages = RunStages(pipeline, context, pixelOrganization, output, source, [&](RenderStage<T>& stage) {
            double const share = total > 0.0 ? stage.RelativeCost(context) / total : 0.0;
            auto stageTasks = stage.DivideIntoTasks(tasks, context);
            if (held.empty())
                heldStart = start;
            start += share;
            if (!held.empty() && context.input.get() != heldInput)
            {
                Log("a stage read a source of its own while the stage before it had not run");
                held.clear();
                return BFResult(BFResult::kFailure);
            }
            if (stage.RunsWithNextStage() && !stageTasks.empty())
            {
                if (!held.empty())
                {
                    Log("two stages in a row asked to run with the next; the render cannot join three");
                    held.clear();
                    return BFResult(BFResult::kFailure);
                }
                held = std::move(stageTasks);
                heldInput = context.input.get();
                return BFResult(BFResult::kSuccess);
            }
            return runHeld(std::move(stageTasks), start);
        });
        // A last stage that runs with a next one runs alone.
        if (stages.Succeeded() && !held.empty())
            stages = runHeld({}, start);
        held.clear();
        if (!stages.Succeeded())
            return stages;
        // The block is handed over whole; nothing of the render touches it
        // afterwards.
        context.output.reset();
        BFResult const written = inPlace || streamed ? Delivered() : WriteOutputPixels(*output);
        ReleaseElsewhere(output);
        if (!written.Succeeded())
            return written;
        progress.FinishBlock(int(i));
    }
    ReleaseElsewhere(context.input);
    if (toSink && !streamed)
    {
        std::shared_ptr<BFImageBuffer> whole = std::move(outputBuffer);
        try
        {
            rowSink->Rows(*whole);
        }
        catch (std::bad_alloc const&)
        {
            return BFResult(BFResult::kOutOfMemory);
        }
        catch (...)
        {
            Log("the output's rows could not be handed over");
            return BFResult(BFResult::kFailure);
        }
    }
    filter->parameters = parameters;
    return BFResult(BFResult::kSuccess);
}

template BFResult RenderJob::RenderWith<unsigned char>(RenderPipeline<unsigned char>&);
template BFResult RenderJob::RenderWith<unsigned short>(RenderPipeline<unsigned short>&);

} // namespace amplon
