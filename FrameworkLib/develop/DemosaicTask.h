#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "TileRenderStageTask.h"

class AbortTester;
class BFImageBuffer;
struct IntRect;
class RenderParameters;
class RenderStage;

// Fills one tile of the 3-channel 16-bit output from the stage's source
// mosaic: by the full demosaic of the pattern (Bayer or X-Trans) or, when
// the stage bins, by averaging each colour over one whole period per output
// pixel. Tiles the full demosaic refuses (too small) get a plain
// neighbourhood average, so every pixel of the tile is written.
class DemosaicTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;
    void Run() override;

    // One task per non-empty square tile of target.
    static std::vector<std::shared_ptr<RenderStageTask>> makeTasks(int taskCount, RenderParameters* parameters,
                                                                   BFImageBuffer* target, RenderStage* stage);

    // Pixels of the largest Bayer demosaic tile: its working planes take
    // about 50 bytes a pixel, so the tiles in flight (one per pool thread)
    // stay near 3.5 MB each whatever the image size. The kernel clears every
    // fresh page of them, which costs more than the wider margins of
    // smaller tiles cost the demosaic.
    static constexpr int64_t kBayerTilePixels = 256 * 256;
    // The tiles for a Bayer demosaic of area: at least taskCount, and enough
    // that none is larger than kBayerTilePixels.
    static int bayerTileCount(int taskCount, const IntRect& area);

    // Output pixel (x, y) from the 2 x 2 block at (2x, 2y) of a Bayer
    // mosaic; the phase is bayerLayoutCode's. Blocks not inside the source,
    // and phases other than the four Bayer ones, give black.
    static void binBayer(const BFImageBuffer& source, BFImageBuffer& output, int phase);
    // The same; allowVector false keeps to the plain loop (the reference of
    // the vector form for rows wider than 8 output pixels).
    static void binBayerRows(const BFImageBuffer& source, BFImageBuffer& output, int phase, bool allowVector);
    // Output pixel (x, y) from the P x P period at (Px, Py): each colour the
    // mean of its samples (rounded down), 0 for a colour the period lacks.
    // Codes must be 0 to 2.
    static void binPeriod(const BFImageBuffer& source, BFImageBuffer& output,
                          const std::vector<std::vector<int>>& pattern);
    // Each colour the mean of its samples within radius pixels (clipped to
    // the source), 0 when there is none; for tiles too small to demosaic.
    static void averageNeighbours(const BFImageBuffer& source, BFImageBuffer& output,
                                  const std::vector<std::vector<int>>& pattern, int radius, AbortTester& abort);
};
