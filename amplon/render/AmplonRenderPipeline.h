#pragma once

#include <QDateTime>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "AmplonSettings.h"
#include "Image.h"
#include "MeshEnlargeRenderStage.h"
#include "RenderPipeline.h"
#include "ResizeRenderStage.h"
#include "TileSizeForMemory.h"
#include "WholeImageAnalysisRenderStage.h"
#include "WholeImageAnalysisResult.h"

namespace amplon {

class Filter;

// The enlargement's one pipeline: the whole-image analysis, the mesh
// enlargement, then the resize (sharpening, grain, or the reduction), over
// blocks whose side follows the memory the user lets the render take.
template <typename T>
class AmplonRenderPipeline : public RenderPipeline<T>
{
public:
    explicit AmplonRenderPipeline(Filter* owner) : filter(owner)
    {
        this->stages.push_back(std::make_shared<WholeImageAnalysisRenderStage<T>>(this));
        this->stages.push_back(std::make_shared<MeshEnlargeRenderStage<T>>(this));
        this->stages.push_back(std::make_shared<ResizeRenderStage<T>>(this));
        InvalidateCachedResults(true);
        creationSeed = int(QDateTime::currentMSecsSinceEpoch() % 1000);
    }

    void InvalidateCachedResults(bool invalidate) override
    {
        if (invalidate)
            analysis.valid = false;
        carried.reset();
    }

    std::vector<IntRect> DivideIntoBlocks(IntRect const& area) override
    {
        return BlocksFromBottom(area, blockSide > 0 ? blockSide : BlockSide());
    }

    bool DeliversRows() const override { return true; }

    // An output of at most a block's pixels (and at most kBandPixels) is
    // one band, cut into full-width strips as any block. A larger one goes
    // in bands of as many rows of tiles as that many pixels hold, the tiles
    // kTileMargins working margins a side, so that their margins cost
    // little. Where one row of such tiles is already more (a wide output
    // enlarged by a large factor, whose margins are long), a band has as
    // many rows as the pixels give, but no fewer than kBandMargins margins
    // (or kShortestBand rows), its tiles as wide as ever: the enlargement of
    // its last rows, which the next band reads too, is handed to it rather
    // than made again, so that short bands cost the mesh little. A render streamed to its
    // file then holds one band at a time, whatever the output's height.
    std::vector<IntRect> DivideIntoBands(IntRect const& area, RenderContext<T> const& context) override
    {
        int64_t const pixels = BandPixels(blockSide > 0 ? blockSide : BlockSide());
        bandTile = 0;
        carried.reset();
        if (int64_t(area.Width()) * area.Height() <= pixels)
            return {area};
        int const margin = context.parameters ? ResizeRenderStage<T>::FullMargin(context, analysis) : 0;
        bandTile = tileSide > 0 ? tileSide : TileSide(margin);
        return BandsFromTop(area, BandRows(area.Size(), bandTile, pixels, margin));
    }

    void Finished() override
    {
        carried.reset();
        enlarged.reset();
        meshTasks.clear();
    }

    // The pixels a band holds, for blocks of side a side.
    static int64_t BandPixels(int64_t side) { return std::min<int64_t>(side * side, kBandPixels); }
    // The side of the bands' tiles for a working margin.
    static int TileSide(int margin) { return std::max(kShortestBand, kTileMargins * margin); }
    // The rows of each band of an output of size in bands of pixels, the
    // tiles tile a side, the working margin margin: the whole height for
    // one band.
    static int BandRows(Vector2<int> size, int tile, int64_t pixels, int margin)
    {
        if (int64_t(size.x) * size.y <= pixels)
            return size.y;
        int64_t const width = std::max(size.x, 1);
        tile = std::max(tile, 1);
        int64_t const tileRows = pixels / (width * tile);
        if (tileRows >= 1)
            return int(std::min<int64_t>(tileRows * tile, size.y));
        int64_t const fewest = std::max<int64_t>(kShortestBand, int64_t(kBandMargins) * std::max(margin, 0));
        int64_t const rows = std::min<int64_t>(tile, std::max(fewest, pixels / width));
        return int(std::min<int64_t>(rows, size.y));
    }

    // The block side: a reference block of 2000 pixels needs 360 MB; the
    // render may take 5 % to 75 % of memory by "Favor Speed Factor".
    static int BlockSide()
    {
        double const factor = AmplonSettings::FavorSpeedFactor() * 0.01;
        return tileSizeForMemory(2000, 360, factor, 0.05f, 0.75f, PhysicalMemoryBytes());
    }

    static constexpr int64_t kBandPixels = int64_t(32) << 20;
    static constexpr int kShortestBand = 64;
    static constexpr int kTileMargins = 6;
    static constexpr int kBandMargins = 2;

    Filter* filter;
    int creationSeed = 0;
    // A fixed block side in place of the memory-based one (0: from memory),
    // and a fixed side of the bands' tiles in place of the margin-based one.
    int blockSide = 0;
    int tileSide = 0;
    // The side of the tiles of the bands being rendered; 0: one band, in
    // full-width strips.
    int bandTile = 0;
    WholeImageAnalysisResult analysis;
    // The current block's enlargement, from the mesh stage to the resize's
    // tasks (which take it over).
    std::shared_ptr<Image<T>> enlarged;
    // The rows of the band's enlargement the next band takes over (from
    // carriedFrom to carriedTo), kept for it by the resize's tasks; empty
    // when the blocks do not follow one another down.
    std::shared_ptr<Image<T>> carried;
    int carriedFrom = 0;
    int carriedTo = 0;
    // The tasks that fill it, tile by tile, for the resize's tasks to wait
    // on.
    std::vector<std::shared_ptr<MeshEnlargeRenderStageTask<T>>> meshTasks;
    // The block's mesh tiles still to finish.
    std::atomic<int> meshTilesLeft{0};
};

} // namespace amplon
