/*
 * Scatters the 16-bit photosites of a staggered mosaic onto an upright grid. Each task reads its
 * own strip of the source but writes all over one shared destination. That needs no locking,
 * because targetOf sends no two photosites to the same position.
 */
#include "FujiRotate45Task.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "EarlyRawRenderPipeline.h"
#include "MakeStripTasks.h"
#include "RenderParameters.h"
#include "RenderStage.h"

// The halves rounded down and up add to the whole, which keeps the mapping one-to-one: with
// fujiLayout set, column + row is w - 1 + r, which gives r, and column - row then gives c. The
// limit on c also keeps row from going negative.
bool FujiRotate45Task::targetOf(int c, int r, int w, int fujiLayout, int& column, int& row)
{
    if (fujiLayout != 0) {
        if (c >= w)
            return false;
        // With w = 4, c = 1 and r = 3 this gives row 4 - 1 - 1 + 1 = 3 and column 1 + 2 = 3.
        row = w - 1 - c + r / 2;
        column = c + (r + 1) / 2;
    } else {
        if (c >= 2 * w)
            return false;
        // With w = 4, c = 3 and r = 2 this gives row 4 - 1 + 2 - 1 = 4 and column 2 + 2 = 4.
        row = w - 1 + r - c / 2;
        column = r + (c + 1) / 2;
    }
    return true;
}

void FujiRotate45Task::Run()
{
    renderParameters->abortTester->ThrowIfAbortRequested();
    const auto* owner = static_cast<const EarlyRawRenderPipeline*>(stage->pipeline);
    const BFImageBuffer* source = renderParameters->currentInput.get();
    BFImageBuffer* destination = renderParameters->currentOutput.get();
    if (source && destination && tile && source->bytesPerSample == 2 && destination->bytesPerSample == 2) {
        const IntRect& strip = tile->area.Intersection(source->area);
        const IntRect& target = destination->area;
        for (int y = strip.top; y < strip.bottom; ++y) {
            const int r = y - source->area.top;
            for (int x = strip.left; x < strip.right; ++x) {
                const int c = x - source->area.left;
                int column = 0;
                int row = 0;
                if (!targetOf(c, r, owner->fujiWidth, owner->fujiLayout, column, row))
                    break;  // the rest of the row is past the read-out
                column += target.left;
                row += target.top;
                // Not a break: row falls as c grows, so a later photosite of this row can still
                // land inside.
                if (column < target.left || column >= target.right || row < target.top || row >= target.bottom)
                    continue;
                *TypedSample<uint16_t>(*destination, column, row, 0) = *TypedSample<uint16_t>(*source, x, y, 0);
            }
        }
    }
    renderParameters->abortTester->ThrowIfAbortRequested();
}

std::vector<std::shared_ptr<RenderStageTask>> FujiRotate45Task::makeTasks(int taskCount, RenderParameters* parameters,
                                                                          BFImageBuffer* target, RenderStage* stage)
{
    return MakeStripTasks<FujiRotate45Task>(taskCount, parameters, target, stage);
}
