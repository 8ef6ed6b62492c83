/*
 * Process allocates an output of the input's form, cuts it into strips and runs one task per
 * strip. Each task reads the shared input and fills only its own strip of the output. The sample
 * size selects the blur overload, and sizes without one are copied. Process builds the task list
 * itself, so DivideIntoTasks returns none.
 */
#include "BlurStage.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "BlurImageChannels.h"
#include "DummyProgressUpdateSink.h"
#include "HistogramStageArea.h"
#include "Image.h"
#include "MakeStripTasks.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"
#include "TileRenderStageTask.h"

class BlurStage::BlurTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override
    {
        AbortTester& abort = *renderParameters->abortTester;
        abort.ThrowIfAbortRequested();
        BFImageBuffer const& input = *renderParameters->currentInput;
        BFImageBuffer const& output = *renderParameters->currentOutput;
        DummyProgressUpdateSink ignored;
        // The sink may be null, so a local dummy stands in; it is declared before the reference
        // and lives as long as the task runs.
        ProgressUpdateSink& sink = progressSink ? *progressSink : ignored;
        switch (input.bytesPerSample)
        {
        case 2:
        {
            Image<unsigned short> destination(output);
            // kSigma must stay at 0.01 or above: below that BlurImageChannels returns without
            // writing, and the strip would not receive its pixels.
            BlurImageChannels(Image<unsigned short>(input), destination, tile->area, 1, abort, sink, kSigma, kSigma,
                              0.0, 1.0);
            break;
        }
        case 1:
        {
            Image<unsigned char> destination(output);
            BlurImageChannels(Image<unsigned char>(input), destination, tile->area, 1, abort, sink, kSigma, kSigma,
                              0.0, 1.0);
            break;
        }
        // Reached for sample sizes other than 1 and 2 bytes, such as 4-byte floats, for which
        // BlurImageChannels has no overload.
        default:
            // Not blurred, but the strip still gets its pixels.
            tile->CopyFrom(tile->area, input);
            break;
        }
        // An abort leaves by exception, so completion is not reported for a strip that was aborted
        // by now.
        abort.ThrowIfAbortRequested();
        sink.UpdateProgress(1.0);
        abort.ThrowIfAbortRequested();
    }
};

BlurStage::BlurStage(RenderPipeline* pipeline) : RenderStage(pipeline, QStringLiteral("HistogramBlur")) {}

std::vector<std::shared_ptr<RenderStageTask>> BlurStage::DivideIntoTasks(int, RenderParameters*)
{
    return {};
}

void BlurStage::RequiredInputArea(const IntRect&, const IntRect&, const RenderParameters& parameters,
                                  Vector2<int>& inputImageSize, IntRect& inputArea)
{
    HistogramStageArea(parameters, inputImageSize, inputArea);
}

BFResult BlurStage::Process(RenderParameters& p, std::shared_ptr<ProgressUpdateSink>,
                            ActiveItemRenderCacheInterface& cache)
{
    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    // Cleared first, so that without an input no output of an earlier stage is taken for this
    // one's.
    p.currentOutput.reset();
    if (p.currentInput)
    {
        BFImageBuffer const& input = *p.currentInput;
        p.currentOutput =
            std::make_shared<BFImageBuffer>(input.organization, input.area, input.bytesPerSample, input.userFlag);
        // The tasks work on a plain pointer to the output; currentOutput owns it and must keep it
        // until they have finished.
        tasks = MakeStripTasks<BlurTask>(p.taskCount, &p, p.currentOutput.get(), this);
    }
    // The caller's progress sink is left unnamed and a dummy is passed on, so this stage does not
    // report to the caller. Without an input the task list is empty, but ProcessTasks still
    // supplies the result.
    return RenderStage::ProcessTasks(std::make_shared<DummyProgressUpdateSink>(), cache, tasks);
}
