#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "MeshEnlargeRenderStageTask.h"
#include "MeshMemory.h"
#include "RectDivision.h"
#include "RenderStage.h"
#include "ResizeRenderStage.h"
#include "ResizeRenderStageTask.h"
#include "SourcePlanes.h"

namespace amplon {

template <typename T>
class AmplonRenderPipeline;

// The enlargement's mesh, once per block: the block grown by the working
// margin of the resize's strips is enlarged in tiles of its own, each with
// only the mesh's small margin, into one image the resize's tasks then
// sharpen from. Without it every resize strip would enlarge its sharpening
// margin again. Reductions and sources under 4 x 4 make no tasks; the resize
// handles them alone.
template <typename T>
class MeshEnlargeRenderStage : public RenderStage<T>
{
public:
    explicit MeshEnlargeRenderStage(AmplonRenderPipeline<T>* owner) : RenderStage<T>(owner), amplon(owner) {}

    std::vector<std::shared_ptr<RenderStageTask<T>>> DivideIntoTasks(int taskCount, RenderContext<T>& context) override
    {
        amplon->enlarged.reset();
        amplon->meshTasks.clear();
        std::vector<std::shared_ptr<RenderStageTask<T>>> tasks;
        if (!Applies(context) || !context.output)
            return tasks;
        auto const k = ResizeRenderStageTask<T>::ScalesOf(context, amplon->analysis);
        Image<T> const& block = *context.output;
        int const margin = ResizeRenderStageTask<T>::MarginOf(context, k);
        IntRect const area = block.area.Expanded(margin).Intersection(context.outputArea);
        std::shared_ptr<Image<T>> const carried = std::move(amplon->carried);
        amplon->carried.reset();
        if (area.IsEmpty())
            return tasks;
        auto enlarged = std::make_shared<Image<T>>(block.organization, area);
        // The band above enlarged this band's first rows as its own last
        // ones: taken over, only the rows below them are meshed. (The rows
        // it enlarged below its own are not: those next to its
        // enlargement's edge need not be a whole render's.)
        IntRect fresh = area;
        IntRect const taken = Carried(carried.get(), amplon->carriedTo, area);
        if (!taken.IsEmpty())
        {
            enlarged->CopyFrom(*carried, taken);
            fresh.top = taken.bottom;
        }
        // A band followed by another keeps for it the rows they share.
        amplon->carriedFrom = block.area.bottom - margin;
        amplon->carriedTo = block.area.bottom;
        if (context.rowSink && block.area.bottom < context.outputArea.bottom && amplon->carriedFrom < amplon->carriedTo)
            amplon->carried = enlarged;
        auto planes = std::make_shared<SourcePlanes<T>>();
        int const channels = block.organization.totalChannels;
        // The preview and the thumbnail run as one task, stages one after another,
        // so finer tiles there only re-mesh more margin.
        int const perTask = context.mode == 0 ? kTilesPerTask : 1;
        int const count =
            fresh.IsEmpty() ? 0 : tiles > 0 ? tiles : TileCount(fresh, channels, k.sx, k.sy, taskCount, perTask);
        for (IntRect const& tile : SquareBlocks(fresh, unsigned(count)))
        {
            auto task = std::make_shared<MeshEnlargeRenderStageTask<T>>(this, &context, amplon);
            task->tile = std::make_shared<BFImageBuffer>(*enlarged, tile);
            task->planes = planes;
            tasks.push_back(task);
            amplon->meshTasks.push_back(task);
        }
        amplon->enlarged = enlarged;
        amplon->meshTilesLeft = int(tasks.size());
        return tasks;
    }

    // Tiles for the meshes, in rows from the top: perTask a task, or
    // more where that keeps the meshes the tasks hold at once (a mesh takes
    // about kMeshBytesPerSourcePixel over its tile's source) within
    // kMeshShare of the enlargement they fill; none under kSmallestTile
    // pixels a side, whose margins would outweigh them, unless that leaves
    // a task without one. Near-square tiles mesh the least margin for their
    // size. In rows, the resize strips start as soon as the rows they read
    // are done, so the enlargement's pages fill only a little ahead of the
    // strips that give them back: with a tile a task it would all be held
    // at once.
    static int TileCount(IntRect const& area, int channels, double sx, double sy, int taskCount, int perTask)
    {
        double const tasks = std::max(taskCount, 1);
        double const meshes = kMeshBytesPerSourcePixel * (double(area.Width()) / sx) * (double(area.Height()) / sy);
        double const bytes = kMeshShare * double(area.Width()) * area.Height() * channels * sizeof(T);
        double const wanted = std::max(tasks * perTask, std::ceil(meshes * tasks / std::max(bytes, 1.0)));
        double const most = std::floor(area.Width() / double(kSmallestTile)) * std::floor(area.Height() / double(kSmallestTile));
        return int(std::min(wanted, std::max(most, tasks)));
    }

    void RequiredInputArea(IntRect const& block, IntRect const&, RenderContext<T>& context, Vector2<int>&,
                           IntRect& inputArea) override
    {
        if (Applies(context))
            inputArea = ResizeRenderStage<T>::InputArea(block, context, amplon->analysis);
    }

    double RelativeCost(RenderContext<T>& context) override { return Applies(context) ? 2.0 : 0.0; }
    // Its tasks write the enlargement, not the block.
    bool StartsFromInput() const override { return false; }

    // The resize's strips start as soon as the mesh tiles they read are
    // done.
    bool RunsWithNextStage() const override { return true; }

    AmplonRenderPipeline<T>* amplon;
    static constexpr int kSmallestTile = 32;
    static constexpr double kMeshShare = 0.5;
    static constexpr int kTilesPerTask = 4;
    // Tiles the block's enlargement is cut into (the output is the same for
    // any); 0: by TileCount.
    int tiles = 0;

    // The rows of carried (the enlargement of the band above, whose rows
    // up to carriedTo are its block's own) that start area, a band's own:
    // the same columns, from area's top down; empty when carried does not
    // reach it.
    static IntRect Carried(Image<T> const* carried, int carriedTo, IntRect const& area)
    {
        int const bottom = carried ? std::min({carried->area.bottom, carriedTo, area.bottom}) : 0;
        if (!carried || carried->area.left != area.left || carried->area.right != area.right ||
            carried->area.top > area.top || bottom <= area.top)
            return IntRect(0, 0, 0, 0);
        return IntRect(area.left, area.top, area.right, bottom);
    }

private:
    bool Applies(RenderContext<T> const& context) const
    {
        auto const k = ResizeRenderStageTask<T>::ScalesOf(context, amplon->analysis);
        return !k.down && k.sourceArea.Width() >= 4 && k.sourceArea.Height() >= 4;
    }
};

} // namespace amplon
