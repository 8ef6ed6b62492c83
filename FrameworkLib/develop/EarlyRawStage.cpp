/*
 * Carries a raw mosaic through linearisation, colour balancing and demosaic or binning to a 16-bit
 * colour image, with a turn before and a turn back after for staggered sensors. The steps hand
 * images on through the parameters: the result of one becomes currentInput, and currentOutput is
 * pointed at the next target before its tasks are made. The tasks read useBinning and
 * restoreInTiles from the stage, so these are set before the tasks run. Demosaic work buffers are
 * shared through a list under a mutex and released when Process ends, also by an exception.
 */
#include "EarlyRawStage.h"

#include <QElapsedTimer>
#include <QThreadPool>
#include <QtDebug>

#include <cstring>
#include <memory>
#include <new>

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "CfaBalanceTask.h"
#include "DemosaicOnGPU.h"
#include "DemosaicTask.h"
#include "EarlyRawRenderPipeline.h"
#include "FujiRotate45Task.h"
#include "FujiRotateBackTask.h"
#include "LinearizeRawTask.h"
#include "RenderParameters.h"
#include "StageImagePool.h"

namespace {

constexpr int kSampleBytes = 2;

// Pixels a step may leave unwritten (outside the turned picture) must not
// carry stale memory into the image.
void clearSamples(BFImageBuffer& buffer)
{
    const IntRect& area = buffer.area;
    if (area.IsEmpty())
        return;
    // Clears row by row over the area's width only, so any bytes between the end of one row and
    // the start of the next are left alone.
    const size_t rowBytes = size_t(area.Width()) * size_t(buffer.pixelStride);
    for (int y = area.top; y < area.bottom; ++y)
        std::memset(buffer(Vector2<int>(area.left, y), 0), 0, rowBytes);
}

// Follows the caller's image when there is one, so the stage's own image has the same channel
// layout; otherwise plain three-channel RGB.
PixelOrganization outputOrganization(const RenderParameters& parameters)
{
    if (parameters.outputImage)
        return parameters.outputImage->organization;
    return PixelOrganization(ColorModelRGB, 3, false);
}

} // namespace

EarlyRawStage::EarlyRawStage(EarlyRawRenderPipeline* pipeline_)
    : RenderStage(pipeline_, QStringLiteral("EarlyRaw")), gpuDemosaic(&DemosaicOnGPU)
{
}

EarlyRawRenderPipeline& EarlyRawStage::owner() const
{
    // The cast holds because the constructor accepts no other kind of pipeline.
    return *static_cast<EarlyRawRenderPipeline*>(pipeline);
}

// Relies on useBinning and currentOutput being set already. A 6 x 6 pattern and binning keep the
// given task count, as does a null target.
std::vector<std::shared_ptr<RenderStageTask>> EarlyRawStage::DivideIntoTasks(int taskCount,
                                                                             RenderParameters* parameters)
{
    BFImageBuffer* target = parameters->currentOutput.get();
    // Small tiles bound the Bayer demosaic's working memory; the pixels do
    // not depend on the cuts.
    if (target && !useBinning && owner().cfaPattern.size() == 2)
        taskCount = DemosaicTask::bayerTileCount(taskCount, target->area);
    return DemosaicTask::makeTasks(taskCount, parameters, target, this);
}

void EarlyRawStage::RequiredInputArea(const IntRect&, const IntRect&, const RenderParameters& parameters,
                                      Vector2<int>& inputImageSize, IntRect& inputArea)
{
    // The whole source is needed whatever output area is asked for, since the steps work on the
    // complete mosaic.
    inputArea = parameters.sourceArea;
    inputImageSize = Vector2<int>(parameters.sourceArea.Width(), parameters.sourceArea.Height());
}

std::unique_ptr<DemosaicWorkBuffer> EarlyRawStage::takeWorkBuffer()
{
    std::lock_guard<std::mutex> lock(workMutex);
    if (idleWork.empty())
        return std::make_unique<DemosaicWorkBuffer>();
    // Takes the buffer returned last. A new one is made only when none is idle, so their number
    // follows the tiles running at once and not the number of tiles.
    std::unique_ptr<DemosaicWorkBuffer> buffer = std::move(idleWork.back());
    idleWork.pop_back();
    return buffer;
}

// Called from a destructor that also runs while an abort exception unwinds; a second exception
// leaving it would end the program, hence noexcept and the catch below.
void EarlyRawStage::giveBackWorkBuffer(std::unique_ptr<DemosaicWorkBuffer> buffer) noexcept
{
    std::lock_guard<std::mutex> lock(workMutex);
    try {
        idleWork.push_back(std::move(buffer));
    } catch (const std::bad_alloc&) {
        // Without room to keep it the buffer is simply freed.
    }
}

BFResult EarlyRawStage::Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                                ActiveItemRenderCacheInterface& cache)
{
    // The buffers are only worth keeping while tiles run. Giving their few
    // hundred megabytes back to the system takes tens of milliseconds: a
    // pooled thread does it while the render goes on.
    struct FreeWork
    {
        EarlyRawStage& stage;
        ~FreeWork()
        {
            // The list is swapped out under the lock and freed after it, so the mutex is not held
            // during the slow part.
            std::vector<std::unique_ptr<DemosaicWorkBuffer>> buffers;
            {
                std::lock_guard<std::mutex> lock(stage.workMutex);
                buffers.swap(stage.idleWork);
            }
            if (buffers.empty())
                return;
            try {
                // The pool takes a copyable function, and a vector of unique_ptr cannot be copied,
                // so the lambda shares ownership of it. It refers to nothing in the stage and may
                // outlive it.
                auto held = std::make_shared<std::vector<std::unique_ptr<DemosaicWorkBuffer>>>(std::move(buffers));
                QThreadPool::globalInstance()->start([held] { held->clear(); });
            } catch (...) {
                // Without room to hand them over they are freed here.
            }
        }
    } freeWork{*this};
    return processStage(parameters, std::move(progress), cache);
}

BFResult EarlyRawStage::processStage(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                                     ActiveItemRenderCacheInterface& cache)
{
    AbortTester& abort = *parameters.abortTester;
    abort.ThrowIfAbortRequested();
    EarlyRawRenderPipeline& raw = owner();
    // The target the caller set, possibly null. currentOutput points at intermediate images in
    // between, so this copy is what the last step writes to and what is put back at the end.
    std::shared_ptr<BFImageBuffer> saved = parameters.currentOutput;

    if (raw.layoutKind != EarlyRawRenderPipeline::kLineariseOnly && raw.layoutKind != EarlyRawRenderPipeline::kDemosaic &&
        raw.layoutKind != EarlyRawRenderPipeline::kStaggered) {
        qWarning().noquote() << QStringLiteral("EarlyRaw: unknown sensor layout %1").arg(raw.layoutKind);
        return BFResult::kFailure;
    }
    // Must precede the divisions below: a pattern that passes has 2 or 6 rows, all of that length,
    // so front() exists and no divisor is zero.
    if (!EarlyRawRenderPipeline::isDevelopablePattern(raw.cfaPattern) || !parameters.currentInput)
        return BFResult::kFailure;
    // A block no larger than the mosaic divided by the period asks for one
    // pixel per period: the develop gives a reduced run that block.
    const int periodHeight = int(raw.cfaPattern.size());
    const int periodWidth = int(raw.cfaPattern.front().size());
    const IntRect& block = parameters.outputArea;
    const IntRect& source = parameters.sourceArea;
    // For a 6000 x 4000 Bayer mosaic a block of 3000 x 2000 is binned, while one 3001 wide gets
    // the full demosaic. With period 6 the limit is 1000 x 666.
    useBinning = block.Width() <= source.Width() / periodHeight && block.Height() <= source.Height() / periodWidth;
    if (raw.layoutKind == EarlyRawRenderPipeline::kLineariseOnly)
        return keepMosaic(parameters, saved, progress, cache);

    const int outputBytes = parameters.outputImage ? parameters.outputImage->bytesPerSample : kSampleBytes;
    if (!saved)
        saved = StageImagePool::MakeImage(parameters, outputOrganization(parameters), parameters.stageOutputArea,
                                          outputBytes);
    // DemosaicTask throws for such an image; testing here returns a failure before any work is
    // done.
    if (saved->bytesPerSample != kSampleBytes || saved->pixelStep < 3)
        return BFResult::kFailure;

    // A default result counts as success, so without a linearizer the check after the
    // linearisation passes.
    BFResult result;
    // A linearisation writes an image of its own, or over a mosaic the
    // caller gave up.
    bool inputWritable = raw.mosaicReusable;
    if (raw.linearizer) {
        const IntRect active = parameters.currentInput->area.Intersection(raw.activeArea);
        if (active.IsEmpty())
            return BFResult::kFailure;
        // Each sample is read before it is written, at the same place, so a
        // 16-bit mosaic that is all active area can take its own linear values.
        const BFImageBuffer& input = *parameters.currentInput;
        // The linear image starts at (0, 0), so with an active area starting at column 4 a value
        // would land four columns left of its sample, over one not meant for it. Hence the area
        // must start at the origin and cover the whole input.
        const bool inPlace = raw.mosaicReusable && input.bytesPerSample == kSampleBytes && input.pixelStep == 1 &&
                             active == input.area && active.left == 0 && active.top == 0;
        auto linearized = inPlace ? parameters.currentInput
                                  : StageImagePool::MakeImage(parameters, input.organization,
                                                              active.OffsetToOrigin(), kSampleBytes);
        parameters.currentOutput = linearized;
        std::vector<std::shared_ptr<RenderStageTask>> tasks =
            LinearizeRawTask::makeTasks(parameters.taskCount, &parameters, linearized.get(), this);
        result = ProcessTasks(progress, cache, tasks);
        // The input is exchanged after the tasks have finished, because they still read the mosaic
        // through currentInput.
        if (result.Succeeded())
            parameters.currentInput = linearized;
        // From here the input is either a fresh image or a mosaic the caller gave up, so balancing
        // may overwrite it.
        inputWritable = true;
    }
    // Tested before the result, so that an abort leaves as the tester's exception and not as an
    // ordinary failure.
    abort.ThrowIfAbortRequested();
    if (!result.Succeeded())
        return result;
    // Without a linearizer the mosaic arrives as it was given and may have another sample size,
    // which the following tasks cannot read.
    if (parameters.currentInput->bytesPerSample != kSampleBytes)
        return BFResult::kFailure;

    if (raw.layoutKind == EarlyRawRenderPipeline::kDemosaic) {
        // One pixel per period mixes no colours: binning needs no balance.
        if (!useBinning) {
            result = balanceColours(parameters, inputWritable, progress, cache);
            if (!result.Succeeded())
                return result;
        }
        QElapsedTimer timer;
        timer.start();
        parameters.currentOutput = saved;
        // Comes after the balancing, because the device demosaic also reads currentInput. A null
        // function or a nonzero return leads to the CPU tasks.
        const bool onGpu = gpuDemosaic && gpuDemosaic(*this, parameters) == 0;
        if (!onGpu) {
            parameters.currentOutput = saved;  // whatever a declined attempt left there
            std::vector<std::shared_ptr<RenderStageTask>> tasks = DivideIntoTasks(parameters.taskCount, &parameters);
            // CPU tiles undo the balance themselves as they finish, which saves a second pass over
            // the image. The flag is lowered afterwards so that later tasks do not restore again.
            restoreInTiles = !useBinning;
            result = ProcessTasks(progress, cache, tasks);
            restoreInTiles = false;
        }
        qDebug().noquote() << QStringLiteral("DemosaicTask in %2 %1 ms")
                                  .arg(double(timer.nsecsElapsed()) / 1.0e6, 0, 'f', 2)
                                  .arg(onGpu ? QStringLiteral("GPU") : QStringLiteral("CPU"));
        // The device demosaic leaves its output balanced, so this path needs a pass of its own.
        // Binned output was never balanced.
        if (result.Succeeded() && !useBinning && onGpu)
            result = restoreColours(parameters, *saved, progress, cache);
    } else {
        // The turned picture's size comes from the settings; without a positive size and width
        // there is nothing to turn into.
        const IntRect turnedArea(0, 0, raw.fujiSize.first, raw.fujiSize.second);
        if (turnedArea.IsEmpty() || raw.fujiWidth <= 0)
            return BFResult::kFailure;
        auto turned = StageImagePool::MakeImage(parameters, parameters.currentInput->organization, turnedArea,
                                                kSampleBytes);
        clearSamples(*turned);
        parameters.currentOutput = turned;
        // These tasks are cut from the input mosaic, whereas the other steps here pass their
        // output image.
        std::vector<std::shared_ptr<RenderStageTask>> tasks = FujiRotate45Task::makeTasks(
            parameters.taskCount, &parameters, parameters.currentInput.get(), this);
        result = ProcessTasks(progress, cache, tasks);
        if (!result.Succeeded())
            return result;

        parameters.currentInput = turned;
        // The turned mosaic is this stage's own image, so it can be balanced in place whatever the
        // caller said about the original.
        result = balanceColours(parameters, true, progress, cache);
        if (!result.Succeeded())
            return result;
        // Covers the whole turned picture, since the turn back takes its pixels from this image;
        // it shares the final image's channel layout.
        auto demosaiced = StageImagePool::MakeImage(parameters, saved->organization, turned->area, kSampleBytes);
        parameters.currentOutput = demosaiced;
        tasks = DemosaicTask::makeTasks(parameters.taskCount, &parameters, demosaiced.get(), this);
        restoreInTiles = true;
        result = ProcessTasks(progress, cache, tasks);
        restoreInTiles = false;
        if (!result.Succeeded())
            return result;

        parameters.currentInput = demosaiced;
        parameters.currentOutput = saved;
        clearSamples(*saved);
        tasks = FujiRotateBackTask::makeTasks(parameters.taskCount, &parameters, saved.get(), this);
        result = ProcessTasks(progress, cache, tasks);
    }
    // Later stages and the caller find the finished image here, including one this stage made
    // itself.
    parameters.currentOutput = saved;
    abort.ThrowIfAbortRequested();
    return result;
}

// Ends the linearise-only layout: the mosaic itself becomes the output, with no balancing or
// demosaic. Unlike processStage, it linearises into a new image even when the mosaic could be
// reused.
BFResult EarlyRawStage::keepMosaic(RenderParameters& parameters, const std::shared_ptr<BFImageBuffer>& given,
                                   const std::shared_ptr<ProgressUpdateSink>& progress,
                                   ActiveItemRenderCacheInterface& cache)
{
    EarlyRawRenderPipeline& raw = owner();
    if (raw.linearizer) {
        const IntRect active = parameters.currentInput->area.Intersection(raw.activeArea);
        if (active.IsEmpty())
            return BFResult::kFailure;
        auto linearized = StageImagePool::MakeImage(parameters, parameters.currentInput->organization,
                                                    active.OffsetToOrigin(), kSampleBytes);
        parameters.currentOutput = linearized;
        std::vector<std::shared_ptr<RenderStageTask>> tasks =
            LinearizeRawTask::makeTasks(parameters.taskCount, &parameters, linearized.get(), this);
        const BFResult result = ProcessTasks(progress, cache, tasks);
        parameters.abortTester->ThrowIfAbortRequested();
        if (!result.Succeeded())
            return result;
        parameters.currentInput = linearized;
    }
    // Keeps a reference of its own, so the mosaic lives on while currentOutput changes. Without a
    // given image it is handed on directly, with no copy.
    const std::shared_ptr<BFImageBuffer> mosaic = parameters.currentInput;
    parameters.currentOutput = mosaic;
    // As the last stage the mosaic goes into the caller's image, which must
    // be laid out as a mosaic: reporting success over an unwritten image
    // would hand on garbage.
    if (given) {
        // The copy needs equal sample and pixel sizes and a source for all of the target: a given
        // image 100 wide over a mosaic 80 wide intersects to 80 and is refused.
        if (given->bytesPerSample != mosaic->bytesPerSample || given->pixelStride != mosaic->pixelStride ||
            mosaic->area.Intersection(given->area) != given->area) {
            qWarning().noquote() << QStringLiteral("EarlyRaw: the output image cannot hold the linearised mosaic");
            return BFResult::kFailure;
        }
        given->CopyFrom(given->area, *mosaic);
        parameters.currentOutput = given;
    }
    parameters.abortTester->ThrowIfAbortRequested();
    return BFResult();
}

// Scales the mosaic's colours before a demosaic, and the restoring step later undoes it. A neutral
// balance returns at once and leaves currentInput as it was.
BFResult EarlyRawStage::balanceColours(RenderParameters& parameters, bool writable,
                                       const std::shared_ptr<ProgressUpdateSink>& progress,
                                       ActiveItemRenderCacheInterface& cache)
{
    if (owner().whiteBalance.isNeutral())
        return BFResult();
    const std::shared_ptr<BFImageBuffer> source = parameters.currentInput;
    // A mosaic the caller still owns is left untouched and the balanced values go into a new
    // image; otherwise source and target are the same image.
    const std::shared_ptr<BFImageBuffer> balanced =
        writable ? source
                 : StageImagePool::MakeImage(parameters, source->organization, source->area, kSampleBytes);
    std::vector<std::shared_ptr<RenderStageTask>> tasks =
        CfaBalanceTask::makeTasks(parameters.taskCount, &parameters, balanced.get(), this, false);
    const BFResult result = ProcessTasks(progress, cache, tasks);
    // Switched only on success and after the tasks ended, as they read their samples from
    // currentInput.
    if (result.Succeeded())
        parameters.currentInput = balanced;
    return result;
}

// The counterpart of balanceColours for a whole finished image, worked in place on developed. The
// last argument of makeTasks selects the direction: true restores, false balances. Both skip a
// neutral balance, so neither runs without the other.
BFResult EarlyRawStage::restoreColours(RenderParameters& parameters, BFImageBuffer& developed,
                                       const std::shared_ptr<ProgressUpdateSink>& progress,
                                       ActiveItemRenderCacheInterface& cache)
{
    if (owner().whiteBalance.isNeutral())
        return BFResult();
    std::vector<std::shared_ptr<RenderStageTask>> tasks =
        CfaBalanceTask::makeTasks(parameters.taskCount, &parameters, &developed, this, true);
    return ProcessTasks(progress, cache, tasks);
}
