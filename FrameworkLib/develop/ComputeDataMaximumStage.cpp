/*
 * Finds the largest mosaic sample, if the pipeline's linearizer asks for it, and initialises the
 * linearizer with the result. Process cuts the input into strips, each task stores the maximum of
 * its strip, and the strip maximums are merged once all have succeeded.
 */
#include "ComputeDataMaximumStage.h"

#include <algorithm>

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "EarlyRawRenderPipeline.h"
#include "MakeStripTasks.h"
#include "RawLinearizePlane.h"
#include "RenderParameters.h"

ComputeDataMaximumStage::ComputeDataMaximumStage(EarlyRawRenderPipeline* pipeline_)
    : RenderStage(pipeline_, QStringLiteral("DataMax"))
{
}

std::vector<std::shared_ptr<RenderStageTask>> ComputeDataMaximumStage::DivideIntoTasks(int, RenderParameters*)
{
    return {};
}

uint16_t ComputeDataMaximumStage::maximumOver(const BFImageBuffer& buffer, const IntRect& area)
{
    // Clipping keeps the row pointers inside the buffer when the area reaches beyond it.
    const IntRect part = area.Intersection(buffer.area);
    if (part.IsEmpty() || buffer.bytesPerSample != 2)
        return 0;
    uint16_t maximum = 0;
    for (int y = part.top; y < part.bottom; ++y) {
        const uint16_t* row = TypedSample<uint16_t>(buffer, part.left, y, 0);
        // Distance in samples from one pixel to the next: with a step of 3, x = 2 reads row[6]. A
        // step of 1 means packed samples.
        const int64_t step = buffer.pixelStep;
        const int width = part.Width();
        if (step == 1) {
            // A plain loop the compiler turns into vector maximums.
            uint16_t rowMaximum = 0;
            for (int x = 0; x < width; ++x)
                rowMaximum = std::max(rowMaximum, row[x]);
            maximum = std::max(maximum, rowMaximum);
        } else {
            for (int x = 0; x < width; ++x)
                maximum = std::max(maximum, row[int64_t(x) * step]);
        }
    }
    return maximum;
}

void ComputeDataMaximumStage::ThisTask::Run()
{
    renderParameters->abortTester->ThrowIfAbortRequested();
    const auto& source = renderParameters->currentInput;
    // The tile only supplies the area to scan; the samples are read from the current input.
    maximum = source && tile ? maximumOver(*source, tile->area) : 0;
}

BFResult ComputeDataMaximumStage::Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                                          ActiveItemRenderCacheInterface& cache)
{
    parameters.abortTester->ThrowIfAbortRequested();
    auto* owner = static_cast<EarlyRawRenderPipeline*>(pipeline);
    BFResult result;
    int dataMaximum = 0;
    const std::shared_ptr<RawLinearizePlane>& linearizer = owner->linearizer;
    if (linearizer && linearizer->useDataMaximum() && parameters.currentInput) {
        std::vector<std::shared_ptr<RenderStageTask>> tasks =
            MakeStripTasks<ThisTask>(parameters.taskCount, &parameters, parameters.currentInput.get(), this);
        result = ProcessTasks(progress, cache, tasks);
        parameters.abortTester->ThrowIfAbortRequested();
        // Maximums of a failed run may be incomplete, so they are ignored and dataMaximum stays 0.
        if (result.Succeeded())
            for (const auto& task : tasks)
                dataMaximum = std::max(dataMaximum, int(static_cast<ThisTask&>(*task).maximum));
        parameters.abortTester->ThrowIfAbortRequested();
    }
    // Runs even when nothing was measured or the tasks failed, with 0 as the maximum; an abort
    // throws before reaching it.
    if (linearizer)
        linearizer->Initialize(dataMaximum);
    return result;
}
