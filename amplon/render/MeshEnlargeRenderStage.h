#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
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
// margin of the resize's strips is enlarged in strips of its own, each with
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
        atOnce = 0;
        std::vector<std::shared_ptr<RenderStageTask<T>>> tasks;
        if (!Applies(context) || !context.output)
            return tasks;
        auto const k = ResizeRenderStageTask<T>::ScalesOf(context, amplon->analysis);
        Image<T> const& block = *context.output;
        IntRect const area =
            block.area.Expanded(ResizeRenderStageTask<T>::MarginOf(context, k)).Intersection(context.outputArea);
        if (area.IsEmpty())
            return tasks;
        auto enlarged = std::make_shared<Image<T>>(block.organization, area);
        auto planes = std::make_shared<SourcePlanes<T>>();
        int const channels = block.organization.totalChannels;
        // Only the final render's runner holds the stage to its bound; the
        // preview's runs every task at once, so shorter strips would only
        // cost it their margins.
        double const budget = context.mode == 0 ? amplon->meshBudget : 0.0;
        int const strips = StripCount(area, channels, k.sx, k.sy, taskCount, budget);
        for (IntRect const& strip : HorizontalStrips(area, strips))
        {
            if (strip.IsEmpty())
                continue;
            auto task = std::make_shared<MeshEnlargeRenderStageTask<T>>(this, &context, amplon);
            task->strip = std::make_shared<BFImageBuffer>(*enlarged, strip);
            task->planes = planes;
            tasks.push_back(task);
            amplon->meshTasks.push_back(task);
        }
        amplon->enlarged = enlarged;
        if (budget > 0.0)
            atOnce = MeshesAtOnce(area, channels, k.sx, k.sy, strips, budget);
        return tasks;
    }

    // A strip for every task; under a budget, more and shorter strips where
    // that lets a mesh for every other task fit in it (none under
    // kShortestStrip rows, whose margins would outweigh them): the threads
    // left resize the strips whose meshes are done. Shorter strips mesh
    // their margins more often, all of them would cost a third more time.
    static int StripCount(IntRect const& area, int channels, double sx, double sy, int taskCount, double budget)
    {
        int const tasks = std::max(taskCount, 1);
        int const strips = std::clamp(area.Height() / 8, 1, tasks);
        if (budget <= 0.0)
            return strips;
        double const meshes = kMeshBytesPerSourcePixel * (double(area.Width()) / sx) * (double(area.Height()) / sy);
        double const bytes = budget * double(area.Width()) * area.Height() * channels * sizeof(T);
        double const meshing = std::ceil(tasks * kMeshingShare);
        double const wanted = std::ceil(meshes * meshing / std::max(bytes, 1.0));
        int const most = std::max(area.Height() / kShortestStrip, 1);
        return std::clamp(int(std::min(wanted, double(most))), strips, std::max(strips, most));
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

    size_t TasksAtOnce() const override { return atOnce; }
    // The resize's strips start as soon as the mesh strips they read are
    // done, on threads the budget keeps from meshing.
    bool RunsWithNextStage() const override { return true; }

    // As many strips' meshes at once as fit in budget times the bytes of
    // the enlargement they fill (a mesh takes about kMeshBytesPerSourcePixel
    // over its strip's source), at least one: beyond that the meshes, not
    // the images, would make the render's peak.
    static size_t MeshesAtOnce(IntRect const& area, int channels, double sx, double sy, int strips, double budget)
    {
        double const sourcePixels = double(area.Width()) / sx * (double(area.Height()) / sy);
        double const perMesh = kMeshBytesPerSourcePixel * sourcePixels / std::max(strips, 1);
        double const bytes = budget * double(area.Width()) * area.Height() * channels * sizeof(T);
        return size_t(std::max(1.0, std::floor(bytes / std::max(perMesh, 1.0))));
    }

    AmplonRenderPipeline<T>* amplon;
    static constexpr int kShortestStrip = 64;
    static constexpr double kMeshingShare = 0.5;

private:
    size_t atOnce = 0;

    bool Applies(RenderContext<T> const& context) const
    {
        auto const k = ResizeRenderStageTask<T>::ScalesOf(context, amplon->analysis);
        return !k.down && k.sourceArea.Width() >= 4 && k.sourceArea.Height() >= 4;
    }
};

} // namespace amplon
