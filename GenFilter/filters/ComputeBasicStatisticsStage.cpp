/*
 * Fills the pipeline's globalStatistics: Process takes neutral records, cached ones or freshly
 * computed ones, in that order of preference. A fresh run thins a larger input with gatherSamples,
 * converts it to float ProPhoto unless it is camera native, and hands it to a white-balance stage
 * that fills the statistics; storeAndFinish then caches them. computeBasicStatistics does the
 * measuring, one task and one record per strip, and merges the records at the end. The pipeline's
 * statisticsStrips tie a thinned image to its source, so they must be set or cleared before the
 * white balance runs.
 */
#include "ComputeBasicStatisticsStage.h"

#include "ActiveImageCacheEntry.h"
#include "BFImageBuffer.h"
#include "ColorProfileWrapper.h"
#include "ColorSpaceName.h"
#include "ColorTransformWrapper.h"
#include "ComputeBasicStatisticsTask.h"
#include "ComputeGlobalStatistics.h"
#include "FourCharCode.h"
#include "LumivaneRenderPipeline.h"
#include "MakeEmptyProfileWrapper.h"
#include "MediaParams.h"
#include "PixelOrganization.h"
#include "RenderParameters.h"
#include "StageTaskFactories.h"
#include "TempTintDetailStage.h"
#include "ToProPhotoTask.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
bool switchedOn(const MediaParams& params, const char (&key)[5])
{
    QVariant const v = params.value(fourCharCode(key));
    return v.canConvert<bool>() && v.toBool();
}

// The white-balance stage of layer 0 in statistics mode: it balances the
// current input and fills the pipeline's statistics.
BFResult balancedStatistics(LumivaneRenderPipeline* pipeline, RenderParameters& parameters,
                            const std::shared_ptr<ProgressUpdateSink>& progress)
{
    TempTintDetailStage whiteBalance(pipeline, 0, true);
    ActiveItemRenderCacheInterface fresh;
    return whiteBalance.Process(parameters, progress, fresh);
}

// The pixels the statistics read: every step-th pixel of every step-th row of
// each strip the statistics divide the image into, counted from the strip's
// top left corner, gathered strip after strip into a small image of the same
// layout. Every later step works pixel by pixel, so statistics taken of all
// pixels of the gathered strips are those of the sampled image. Below them
// lies each strip's top-left block at full resolution, for the noise and
// gradient measures, which neighbouring pixels make.
std::shared_ptr<BFImageBuffer> gatherSamples(const BFImageBuffer& image, int taskCount, int step,
                                             std::vector<StatisticsStrip>& strips)
{
    int const count = statisticsStripCount(taskCount, image.Height());
    std::vector<IntRect> const pieces = image.area.DivideIntoHorizontalStrips(static_cast<unsigned int>(count));
    // Rounded up, so that a narrow image still gives a column: width 25 at step 10 gives (25 + 9)
    // / 10 = 3 samples, at columns 0, 10 and 20.
    int const sampledWidth = (image.Width() + step - 1) / step;
    int rows = 0;
    strips.clear();
    for (IntRect const& piece : pieces)
    {
        // Counted per strip, since sampling restarts at each strip's top: two strips of 25 rows at
        // step 10 give 3 + 3 rows, while 50 rows undivided would give 5. The running total in rows
        // is where the next strip starts in the gathered image.
        int const count = (piece.Height() + step - 1) / step;
        strips.push_back({IntRect(0, rows, sampledWidth, rows + count), piece, IntRect()});
        rows += count;
    }
    int width = sampledWidth;
    for (StatisticsStrip& strip : strips)
    {
        int const side = kStatisticsBlockSide;
        int const w = std::min(strip.source.Width(), side);
        int const h = std::min(strip.source.Height(), side);
        // A strip too small in either direction keeps its empty block, and its task then leaves
        // out the noise and gradient measures.
        if (w < kStatisticsMinimumBlockSide || h < kStatisticsMinimumBlockSide)
            continue;
        strip.block = IntRect(0, rows, w, rows + h);
        rows += h;
        // Blocks are not thinned, so one can be wider than the sampled rows above it; the image
        // must hold the wider of the two.
        width = std::max(width, w);
    }
    auto samples = std::make_shared<BFImageBuffer>(image.organization, IntRect(0, 0, width, rows),
                                                   image.bytesPerSample, image.userFlag);
    // Process reads maxValue from this image when it asks for the colour transform, so the
    // source's value has to be carried over.
    samples->maxValue = image.maxValue;
    // The parts no sample or block fills are converted too: they hold zeros.
    std::memset(samples->data, 0, size_t(samples->bufferSize));
    int const channels = image.organization.totalChannels;
    size_t const bytes = size_t(image.bytesPerSample);
    auto copy = [&](Vector2<int> from, Vector2<int> to) {
        for (int c = 0; c < channels; ++c)
            std::memcpy((*samples)(to, c), image(from, c), bytes);
    };
    // Interleaved samples lie side by side: a pixel's are copied at once,
    // and a block's row, pixels packed without gaps, at once too.
    size_t const pixelBytes = size_t(channels) * bytes;
    bool const interleaved = !image.IsPlanar() && image.channelStride == int64_t(bytes)
        && samples->channelStride == int64_t(bytes);
    bool const packed = interleaved && image.pixelStride == int64_t(pixelBytes)
        && samples->pixelStride == int64_t(pixelBytes);
    for (StatisticsStrip const& strip : strips)
    {
        for (int row = strip.samples.top; row < strip.samples.bottom; ++row)
        {
            // Rows step from the strip's own top: with source.top 100, samples.top 10 and step 10,
            // gathered row 12 reads source row 120. The rounded-up count keeps the last row inside
            // the strip.
            int const y = strip.source.top + (row - strip.samples.top) * step;
            if (interleaved)
            {
                auto const* in = static_cast<unsigned char const*>(image(Vector2<int>(image.area.left, y), 0));
                auto* out = static_cast<unsigned char*>((*samples)(Vector2<int>(0, row), 0));
                int64_t const inStride = int64_t(step) * image.pixelStride;
                for (int column = 0; column < sampledWidth; ++column)
                    std::memcpy(out + column * samples->pixelStride, in + column * inStride, pixelBytes);
                continue;
            }
            for (int column = 0; column < sampledWidth; ++column)
                copy(Vector2<int>(image.area.left + column * step, y), Vector2<int>(column, row));
        }
        for (int row = strip.block.top; row < strip.block.bottom; ++row)
        {
            Vector2<int> const from(strip.source.left, strip.source.top + row - strip.block.top);
            if (packed)
            {
                std::memcpy((*samples)(Vector2<int>(0, row), 0), image(from, 0),
                            size_t(strip.block.Width()) * pixelBytes);
                continue;
            }
            for (int column = 0; column < strip.block.Width(); ++column)
                copy(Vector2<int>(from.x + column, from.y), Vector2<int>(column, row));
        }
    }
    return samples;
}

// Neutral statistics: what the merge gives for an image without pixels.
QVector<GlobalStatistics> neutralStatistics()
{
    QVector<GlobalStatistics> statistics(1);
    mergeGlobalStatistics(statistics);
    return statistics;
}
}  // namespace

ComputeBasicStatisticsStage::ComputeBasicStatisticsStage(LumivaneRenderPipeline* pipeline)
    : RenderStage(pipeline, QStringLiteral("ComputeStats"))
{
    layer = 0;
    cacheable = false;
    index = -1;
}

const QString& ComputeBasicStatisticsStage::cacheEntryName()
{
    static QString const name = QStringLiteral("BasicStatistics");
    return name;
}

LumivaneRenderPipeline* ComputeBasicStatisticsStage::owner() const
{
    // The cast holds because the constructor accepts no other pipeline type; a null pipeline stays
    // null, which Process checks.
    return static_cast<LumivaneRenderPipeline*>(pipeline);
}

std::vector<std::shared_ptr<RenderStageTask>> ComputeBasicStatisticsStage::DivideIntoTasks(int, RenderParameters*)
{
    // Process is overridden and makes its own task lists, so there is nothing to divide here.
    return {};
}

void ComputeBasicStatisticsStage::RequiredInputArea(const IntRect&, const IntRect&,
                                                    const RenderParameters& parameters, Vector2<int>&,
                                                    IntRect& inputArea)
{
    // The statistics describe the whole image, so the requested areas are ignored; inputImageSize
    // is left as the caller set it.
    inputArea = parameters.inputArea;
}

double ComputeBasicStatisticsStage::RelativeCost(const RenderParameters&)
{
    return 0.1;
}

BFResult ComputeBasicStatisticsStage::Process(RenderParameters& parameters,
                                              std::shared_ptr<ProgressUpdateSink> progress,
                                              ActiveItemRenderCacheInterface& cache)
{
    LumivaneRenderPipeline* const pipe = owner();
    if (!pipe || !parameters.params)
        return BFResult::kFailure;
    MediaParams& params = *parameters.params;
    params.setCurrentLayer(0);

    if (!switchedOn(params, "BScn") && !switchedOn(params, "CFsh") && !switchedOn(params, "CFnr"))
    {
        pipe->globalStatistics = neutralStatistics();
        parameters.currentOutput.reset();
        return BFResult::kSuccess;
    }

    // When resultStored is set, the lookup is skipped and the statistics are computed again.
    if (!pipe->resultStored)
    {
        std::shared_ptr<ActiveImageCacheEntry> const entry = cache.LoadStageResult(
            parameters.inputArea, parameters.stageOutputArea, index, cacheEntryName(), -1);
        if (entry)
        {
            QVector<GlobalStatistics> const cached = statisticsFromVariant(entry->parameterValues);
            // An entry that decodes to no record counts as a miss, and the run goes on to compute.
            if (!cached.isEmpty())
            {
                pipe->globalStatistics = cached;
                parameters.currentOutput.reset();
                return BFResult::kSuccess;
            }
        }
    }

    if (!parameters.currentInput || parameters.currentInput->area.IsEmpty())
        return BFResult::kFailure;
    // Only the sampled pixels are converted and balanced.
    int const step =
        statisticsSamplingStep(parameters.fullSourceArea.Width(), parameters.fullSourceArea.Height());
    // computeBasicStatistics takes an empty list as an image that is not thinned. Strips left from
    // an earlier run would describe areas that do not match this input when the step is 1.
    pipe->statisticsStrips.clear();
    // From here on currentInput is the thinned image, whose coordinates start at 0, while
    // fullSourceArea still describes the source.
    if (step > 1)
        parameters.currentInput =
            gatherSamples(*parameters.currentInput, parameters.taskCount, step, pipe->statisticsStrips);
    std::shared_ptr<BFImageBuffer> const input = parameters.currentInput;
    BFResult result;
    // Camera-native input goes to the white balance as it is, without the conversion below.
    if (input->organization.colorSpace == ColorManager::kCameraNative)
    {
        result = balancedStatistics(pipe, parameters, progress);
        storeAndFinish(result, parameters, cache);
        return result;
    }

    // Labelled with what the conversion makes of it, whatever the
    // destination's colour space is.
    PixelOrganization organization(input->organization);
    organization.SetColorSpace(ColorManager::kProPhotoRGB);
    auto working = std::make_shared<BFImageBuffer>(organization, input->area, 4, input->userFlag);
    pipe->workingImage = working;

    ColorManager& manager = ColorManager::instance();
    ColorManager::ColorProfilePtr source;
    ColorManager::ColorProfilePtr destination;
    // Input already named ProPhoto gets an empty profile on both sides, yet still runs through the
    // tasks, because the working image is a separate buffer with four bytes a sample.
    if (colorSpaceName(input->organization).contains(QLatin1String("ProPhoto"), Qt::CaseInsensitive))
    {
        source = makeEmptyProfileWrapper();
        destination = makeEmptyProfileWrapper();
    }
    else
    {
        source = manager.profileFor(input->organization);
        destination = manager.standardProfile(ColorManager::kProPhotoRGB);
    }
    toProPhoto = manager.getColorTransform(source, input->bytesPerSample, input->maxValue,
                                           input->organization.hasAlpha, destination, working->bytesPerSample,
                                           working->maxValue, working->organization.hasAlpha, 0, cache.HasItem());
    if (!toProPhoto)
        return BFResult::kFailure;

    parameters.currentOutput = working;
    std::vector<std::shared_ptr<RenderStageTask>> tasks =
        DivideIntoStripTasks<ToProPhotoTask>(parameters.taskCount, &parameters, working.get(), this);
    result = RenderStage::ProcessTasks(progress, cache, tasks);
    if (result.Succeeded())
    {
        // The conversion's output becomes the balance's input. The output slot is emptied with it,
        // because computeBasicStatistics measures whatever lies there in preference to the input.
        parameters.currentInput = parameters.currentOutput;
        parameters.currentOutput.reset();
        result = balancedStatistics(pipe, parameters, progress);
    }
    storeAndFinish(result, parameters, cache);
    return result;
}

void ComputeBasicStatisticsStage::storeAndFinish(const BFResult& result, RenderParameters& parameters,
                                                 ActiveItemRenderCacheInterface& cache)
{
    LumivaneRenderPipeline* const pipe = owner();
    // Only successful statistics are kept, and only when the cache has an item. The input area,
    // index, name and final -1 are the ones Process loads with; if they differed, a later lookup
    // would not ask for this entry.
    if (result.Succeeded() && cache.HasItem())
    {
        auto entry = std::make_shared<ActiveImageCacheEntry>(nullptr, statisticsToVariant(pipe->globalStatistics));
        cache.StoreStageResult(entry, parameters.inputArea, index, cacheEntryName(), -1);
    }
    // Runs that end early with neutral or cached statistics do not get here, so this is recorded
    // only for a computed run that left an output image.
    if (parameters.currentOutput)
        diagnostics.insert(QStringLiteral("CacheHit"), false);
}

int statisticsSamplingStep(int width, int height)
{
    // Worked in 64 bits, since the product can exceed an int for a huge source. For 800 x 600, c =
    // 600 * 80 = 48000, root = 69 (from the square root of 4800) and the step is 69 / 10 = 6. At
    // 1000 x 1000, c is 100000 and the step is 10. A width below 10 makes c zero and the step 1.
    long long const c = static_cast<long long>(height) * (width / 10);
    if (c > 99999)
        return 10;
    long long const root = static_cast<long long>(std::sqrt(static_cast<double>(c / 10)));
    return std::max<long long>(1, root / 10);
}

int statisticsStripCount(int taskCount, int height)
{
    // The inner max keeps the upper bound at 1 or more, as std::clamp needs its bounds in order. A
    // picture lower than the minimum block side divides to 0 and is raised to one strip.
    return std::clamp(height / kStatisticsMinimumBlockSide, 1, std::max(taskCount, 1));
}

BFResult computeBasicStatistics(RenderStage& stage, RenderParameters& parameters,
                                QVector<GlobalStatistics>& statistics, std::shared_ptr<ProgressUpdateSink> progress,
                                ActiveItemRenderCacheInterface& cache, const std::vector<StatisticsStrip>* sampled)
{
    BFImageBuffer* const image =
        parameters.currentOutput ? parameters.currentOutput.get() : parameters.currentInput.get();
    if (!image)
        return BFResult::kFailure;
    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    if (sampled && !sampled->empty())
    {
        for (size_t i = 0; i < sampled->size(); ++i)
        {
            auto task = std::make_shared<ComputeBasicStatisticsTask>(&stage, &parameters);
            task->tile = std::make_shared<BFImageBuffer>(*image, (*sampled)[i].samples);
            // The index picks the record the task writes, so strips and records must agree in
            // order and number.
            task->tileIndex = int(i);
            task->tileCount = int(sampled->size());
            task->sampledFrom = (*sampled)[i].source;
            if (!(*sampled)[i].block.IsEmpty())
                task->block = std::make_shared<BFImageBuffer>(*image, (*sampled)[i].block);
            tasks.push_back(task);
        }
    }
    else
    {
        int const count = statisticsStripCount(parameters.taskCount, image->Height());
        tasks = DivideIntoStripTasks<ComputeBasicStatisticsTask>(count, &parameters, image, &stage);
    }
    // Fresh records, one per strip: no strip may merge values of an earlier run.
    statistics = QVector<GlobalStatistics>(std::max<int>(1, int(tasks.size())));
    // Unshared before the tasks start: they index the vector through a non-const reference, which
    // would copy shared data, and threads doing that at the same time would interfere with each
    // other.
    statistics.detach();
    for (auto const& task : tasks)
        static_cast<ComputeBasicStatisticsTask&>(*task).statistics = &statistics;
    // Merging waits until the tasks have succeeded, since it reads the records they write. After a
    // failure the records stay unmerged.
    BFResult const result = RenderStage::ProcessTasks(std::move(progress), cache, tasks);
    if (result.Succeeded())
        mergeGlobalStatistics(statistics);
    return result;
}
