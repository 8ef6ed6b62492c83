/*
 * Counts colour samples strip by strip and adds the counts up at the end. Process makes the tasks
 * from the current input, and each task fills bins of its own, so strips share no counters while
 * they run. After ProcessTasks reports success, Process merges the task histograms into the owning
 * pipeline, then drops the current output whatever the result.
 */
#include "ComputeHistogramStage.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ComputeHistogramPipeline.h"
#include "DummyProgressUpdateSink.h"
#include "HistogramData.h"
#include "HistogramStageArea.h"
#include "MakeStripTasks.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"
#include "TileRenderStageTask.h"

#include <algorithm>
#include <stdexcept>

namespace
{
// Finds the start of each row separately for each channel and moves by pixelStep, so a row is
// walked three times, once per colour. The caller must ensure three colour channels and a T that
// matches the sample size.
template <typename T>
void countStrip(BFImageBuffer const& strip, unsigned max, QVector<qint64> bins[3])
{
    int const first = strip.organization.ColorStart();
    for (int y = strip.area.top; y < strip.area.bottom; ++y)
    {
        for (int k = 0; k < 3; ++k)
        {
            T const* sample = static_cast<T const*>(strip(Vector2<int>(strip.area.left, y), first + k));
            qint64* counts = bins[k].data();
            for (int x = 0; x < strip.Width(); ++x, sample += strip.pixelStep)
                ++counts[ComputeHistogramStage::BinOf(*sample, max)];
        }
    }
}
}  // namespace

// Keeps its counts in its own histogram until Process collects them.
class ComputeHistogramStage::ComputeHistogramTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override
    {
        AbortTester& abort = *renderParameters->abortTester;
        abort.ThrowIfAbortRequested();
        QVector<qint64> bins[3];
        // For other sample sizes the bins stay empty vectors and are stored that way, without an
        // error.
        if (tile->bytesPerSample == 1 || tile->bytesPerSample == 2)
        {
            // Reading three channels of a grey image would run past its pixels.
            if (tile->organization.colorChannels < 3)
                throw std::invalid_argument("histogram: image has fewer than three colour channels");
            for (auto& channel : bins)
                channel.fill(0, 256);
            if (tile->bytesPerSample == 1)
                countStrip<unsigned char>(*tile, 255, bins);
            else
                countStrip<unsigned short>(*tile, 32768, bins);
        }
        abort.ThrowIfAbortRequested();
        // Colour channels are numbered from 1 in the histogram, while bins counts from 0.
        histogram.setChannelHistogram(1, bins[0]);
        histogram.setChannelHistogram(2, bins[1]);
        histogram.setChannelHistogram(3, bins[2]);
        if (progressSink)
            progressSink->UpdateProgress(1.0);
        abort.ThrowIfAbortRequested();
    }

    HistogramData histogram;
};

ComputeHistogramStage::ComputeHistogramStage(RenderPipeline* pipeline)
    : RenderStage(pipeline, QStringLiteral("ComputeHistogram"))
{
}

// Adding half of max rounds to the nearest bin: 16384 of 32768 gives (4177920 + 16384) / 32768 =
// 128. With max 255 each value keeps its own number. A 16-bit sample of 65535 would give 510 and
// is held at 255; its product still fits in 32 bits.
int ComputeHistogramStage::BinOf(unsigned v, unsigned max)
{
    unsigned const bin = (v * 255u + max / 2u) / max;
    return int(std::min(bin, 255u));
}

std::vector<std::shared_ptr<RenderStageTask>> ComputeHistogramStage::DivideIntoTasks(int, RenderParameters*)
{
    return {};
}

void ComputeHistogramStage::RequiredInputArea(const IntRect&, const IntRect&, const RenderParameters& parameters,
                                              Vector2<int>& inputImageSize, IntRect& inputArea)
{
    HistogramStageArea(parameters, inputImageSize, inputArea);
}

BFResult ComputeHistogramStage::Process(RenderParameters& p, std::shared_ptr<ProgressUpdateSink>,
                                        ActiveItemRenderCacheInterface& cache)
{
    std::vector<std::shared_ptr<RenderStageTask>> tasks =
        MakeStripTasks<ComputeHistogramTask>(p.taskCount, &p, p.currentInput.get(), this);
    BFResult const result = RenderStage::ProcessTasks(std::make_shared<DummyProgressUpdateSink>(), cache, tasks);
    // A failed or aborted run merges nothing, so partial counts do not reach the pipeline.
    if (result.code == BFResult::kSuccess)
    {
        // The cast is unchecked, so this stage must belong to a ComputeHistogramPipeline.
        auto* owner = static_cast<ComputeHistogramPipeline*>(pipeline);
        for (auto const& task : tasks)
            owner->histogram.merge(static_cast<ComputeHistogramTask const&>(*task).histogram);
    }
    p.currentOutput.reset();
    return result;
}
