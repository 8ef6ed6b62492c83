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
        int const strips = std::clamp(area.Height() / 8, 1, std::max(taskCount, 1));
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
        if (meshBudget > 0.0)
            atOnce = MeshesAtOnce(area, block.organization.totalChannels, k.sx, k.sy, strips, meshBudget);
        return tasks;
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
    // The meshes held at once, in enlargement sizes; 0: a mesh for every
    // thread. A bound leaves threads idle (2x to 24 MP: 2 gives ~35 MB less
    // peak for about a fifth more time), so none is set.
    double meshBudget = 0.0;

private:
    size_t atOnce = 0;

    bool Applies(RenderContext<T> const& context) const
    {
        auto const k = ResizeRenderStageTask<T>::ScalesOf(context, amplon->analysis);
        return !k.down && k.sourceArea.Width() >= 4 && k.sourceArea.Height() >= 4;
    }
};

} // namespace amplon
