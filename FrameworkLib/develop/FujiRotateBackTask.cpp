/*
 * Resamples the demosaiced, turned picture into upright output, working backwards: each output
 * pixel computes where it lies in the intermediate and blends the four pixels around that point.
 * Tasks share the source read-only and write only their own strip. Nothing is written unless both
 * images hold 16-bit samples.
 */
#include "FujiRotateBackTask.h"

#include <cmath>

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "EarlyRawRenderPipeline.h"
#include "MakeStripTasks.h"
#include "RenderParameters.h"
#include "RenderStage.h"

void FujiRotateBackTask::Run()
{
    renderParameters->abortTester->ThrowIfAbortRequested();
    const auto* owner = static_cast<const EarlyRawRenderPipeline*>(stage->pipeline);
    const BFImageBuffer* source = renderParameters->currentInput.get();
    if (source && tile && source->bytesPerSample == 2 && tile->bytesPerSample == 2) {
        const float s = 0.70710677f;
        const float w = float(source->Width());
        const float h = float(source->Height());
        const float diagonal = float(owner->fujiWidth);
        // The smaller pixel step bounds the channel loop, so neither image is read or written past
        // its pixel.
        const int samples = int(std::min<int64_t>(source->pixelStep, tile->pixelStep));
        const IntRect& strip = tile->area;
        for (int y = strip.top; y < strip.bottom; ++y) {
            for (int x = strip.left; x < strip.right; ++x) {
                // x and y count from (0, 0), which maps to row diagonal, column 0. With fujiWidth
                // 100, x = 10, y = 20 gives R = 107.07 and Q = 21.21, so r = 107 and c = 21 with
                // fractions 0.07 and 0.21.
                const float R = float(y - x) * s + diagonal;
                const float Q = float(x + y) * s;
                // Leaves room for the neighbours at r + 1 and c + 1: with h = 100, R stops at 98
                // and row 99 is the last read. R and Q are not negative past here, so the int
                // casts round down.
                if (R < 0.0f || R > h - 2.0f || Q < 0.0f || Q > w - 2.0f)
                    continue;
                const int r = int(R);
                const int c = int(Q);
                const float fr = R - float(r);
                const float fc = Q - float(c);
                const int sx = source->area.left + c;
                const int sy = source->area.top + r;
                const uint16_t* p00 = TypedSample<uint16_t>(*source, sx, sy, 0);
                const uint16_t* p10 = TypedSample<uint16_t>(*source, sx + 1, sy, 0);
                const uint16_t* p01 = TypedSample<uint16_t>(*source, sx, sy + 1, 0);
                const uint16_t* p11 = TypedSample<uint16_t>(*source, sx + 1, sy + 1, 0);
                uint16_t* out = TypedSample<uint16_t>(*tile, x, y, 0);
                for (int k = 0; k < samples; ++k) {
                    const float top = float(p00[k]) * (1.0f - fc) + float(p10[k]) * fc;
                    const float bottom = float(p01[k]) * (1.0f - fc) + float(p11[k]) * fc;
                    // Adding a half before floor rounds to nearest: 99.5 becomes 100.
                    const float value = std::floor(top * (1.0f - fr) + bottom * fr + 0.5f);
                    out[k] = uint16_t(std::min(65535.0f, std::max(0.0f, value)));
                }
            }
        }
    }
    renderParameters->abortTester->ThrowIfAbortRequested();
}

std::vector<std::shared_ptr<RenderStageTask>> FujiRotateBackTask::makeTasks(int taskCount,
                                                                            RenderParameters* parameters,
                                                                            BFImageBuffer* target, RenderStage* stage)
{
    return MakeStripTasks<FujiRotateBackTask>(taskCount, parameters, target, stage);
}
