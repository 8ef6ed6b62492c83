/*
 * Fills one strip of the depth map and records its rows' focus sums in the blur stage. Run lays
 * down the mask or zeros, paints the focus regions over that, and only then sums, so painted focus
 * counts towards the sums. Abort requests are tested between the steps.
 */
#include "GenerateDepthMapRenderStageTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "BlurRenderStage.h"
#include "DepthMap.h"
#include "ProgressRange.h"
#include "RenderParameters.h"
#include "SingleChannelImage.h"

GenerateDepthMapRenderStageTask::GenerateDepthMapRenderStageTask(BlurRenderStage* stage_,
                                                                 RenderParameters* parameters)
    : TileRenderStageTask(stage_, parameters), blurStage(stage_)
{
}

GenerateDepthMapRenderStageTask::~GenerateDepthMapRenderStageTask() = default;

void GenerateDepthMapRenderStageTask::Run()
{
    AbortTester* abort = renderParameters->abortTester;
    ProgressRange first(progressSink, 0.0, 0.8);
    ProgressRange second(progressSink, 0.8, 1.0);
    if (abort)
        abort->ThrowIfAbortRequested();
    SingleChannelImage<float> strip(*tile);
    first.UpdateProgress(0.0);
    if (blurStage->hasSelectionMask) {
        FillMaskPlane(strip, *renderParameters->selectionMask, blurStage->settings.invertSelection,
                      blurStage->edgeContrast);
    } else {
        // The regions are painted over what the strip already holds, so without a mask it must
        // first be set to 0 everywhere.
        for (int y = strip.area.top; y < strip.area.bottom; ++y) {
            float* row = strip.SampleAt(strip.area.left, y);
            std::fill(row, row + strip.Width(), 0.0f);
        }
    }
    if (abort)
        abort->ThrowIfAbortRequested();
    first.UpdateProgress(0.5);
    PaintFocusRegions(blurStage->focusRegions, strip, blurStage->depthMap->area);
    if (abort)
        abort->ThrowIfAbortRequested();
    first.UpdateProgress(1.0);

    // Row by row, so the sums do not depend on where strips begin.
    const bool sums = blurStage->settings.zoom > 0 && blurStage->hasSelectionMask;
    const int top = blurStage->depthMap->area.top;
    for (int y = strip.area.top; y < strip.area.bottom; ++y) {
        // A row that is not summed still stores zeros, so its slot never keeps an older value.
        std::array<double, 3> record{0.0, 0.0, 0.0};
        if (sums) {
            const float* row = strip.SampleAt(strip.area.left, y);
            for (int i = 0; i < strip.Width(); ++i) {
                const double f = row[i];
                // Weighted x, weighted y and weight: focus 0.5 at x = 10 and 1.0 at x = 13 give 18
                // and 1.5, hence a centre of 12.
                record[0] += f * double(strip.area.left + i);
                record[1] += f * double(y);
                record[2] += f;
            }
        }
        blurStage->rowSums[size_t(y - top)] = record;
    }
    if (abort)
        abort->ThrowIfAbortRequested();
    second.UpdateProgress(1.0);
}
