#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "EnlargementRows.h"
#include "MeshEnlargeRenderStageTask.h"
#include "MeshMemory.h"
#include "OrderedRowDelivery.h"
#include "RectDivision.h"
#include "RenderStage.h"
#include "ResizeRenderStageTask.h"
#include "ResizeRequiredInputArea.h"
#include "SourcePlanes.h"

namespace amplon {

template <typename T>
class AmplonRenderPipeline;

// The second stage: the block cut into full-width strips, one task each,
// every task rendering its strip with a margin of its own so that the strips
// meet without seams. The workers take the strips top to bottom, so only
// about as many strips as threads hold working buffers at a time: more,
// shorter strips than threads keep those buffers small. With a row sink
// each strip is an image of its own, handed on in order once rendered; a
// band of a larger output is cut into rows of tiles, the tiles of a row
// writing into its strip's image.
template <typename T>
class ResizeRenderStage : public RenderStage<T>
{
    using Scales = typename ResizeRenderStageTask<T>::Scales;

public:
    explicit ResizeRenderStage(AmplonRenderPipeline<T>* owner) : RenderStage<T>(owner), amplon(owner) {}

    std::vector<std::shared_ptr<RenderStageTask<T>>> DivideIntoTasks(int taskCount, RenderContext<T>& context) override
    {
        std::vector<std::shared_ptr<RenderStageTask<T>>> tasks;
        Image<T>& output = *context.output;
        auto planes = std::make_shared<SourcePlanes<T>>();
        // The enlargement the stage before made goes with these tasks, and
        // with them once they have run.
        std::shared_ptr<Image<T>> enlarged = std::move(amplon->enlarged);
        amplon->enlarged.reset();
        auto const meshTasks = std::move(amplon->meshTasks);
        amplon->meshTasks.clear();
        // A band of a streamed render is cut into rows of tiles of the
        // pipeline's tile side, so that no task's working buffer spans the
        // band's whole width; any other block into full-width strips.
        int const tileSide = context.rowSink ? amplon->bandTile : 0;
        int const perTask = stripsPerTask > 0 ? stripsPerTask : StripsPerTask(context, output.area, taskCount);
        std::vector<IntRect> const strips =
            tileSide > 0 ? HorizontalStrips(output.area, std::max(1, output.area.Height() / tileSide))
                         : HorizontalStrips(output.area, StripCount(taskCount, output.area.Height(), perTask));
        int const columns = tileSide > 0 ? std::max(1, output.area.Width() / tileSide) : 1;
        std::shared_ptr<OrderedRowDelivery> delivery;
        if (context.rowSink)
            delivery = std::make_shared<OrderedRowDelivery>(context.rowSink, strips.size(), columns);
        // Each task's piece of its strip, row by row, left to right.
        struct Piece
        {
            size_t strip;
            IntRect area;
        };
        std::vector<Piece> pieces;
        for (size_t i = 0; i < strips.size(); ++i)
            for (int c = 0; c < columns; ++c)
            {
                IntRect const& strip = strips[i];
                int64_t const width = strip.Width();
                pieces.push_back({i, IntRect(int(strip.left + c * width / columns), strip.top,
                                             int(strip.left + (c + 1) * width / columns), strip.bottom)});
            }
        std::shared_ptr<EnlargementRows<T>> rows;
        // The rows of the enlargement each piece reads.
        std::vector<IntRect> reads;
        if (enlarged)
        {
            Scales const k = ResizeRenderStageTask<T>::ScalesOf(context, amplon->analysis);
            int const margin = ResizeRenderStageTask<T>::MarginOf(context, k);
            std::vector<int> tops;
            for (Piece const& piece : pieces)
            {
                reads.push_back(piece.area.Expanded(margin).Intersection(context.outputArea));
                tops.push_back(std::max(reads.back().top, enlarged->area.top));
            }
            // The rows the next band takes over stay.
            int const kept = amplon->carried == enlarged ? amplon->carriedFrom : INT_MAX;
            rows = std::make_shared<EnlargementRows<T>>(enlarged, std::move(tops), kept);
        }
        std::shared_ptr<BFImageBuffer> strip;
        for (size_t i = 0; i < pieces.size(); ++i)
        {
            Piece const& piece = pieces[i];
            IntRect const& stripArea = strips[piece.strip];
            auto task = std::make_shared<ResizeRenderStageTask<T>>(this, &context);
            task->planes = planes;
            task->enlarged = enlarged;
            task->enlargementRows = rows;
            // A strip's own pages fill only when its tasks copy their rows in.
            if (i == 0 || pieces[i - 1].strip != piece.strip)
                strip = delivery && !stripArea.IsEmpty()
                            ? std::make_shared<BFImageBuffer>(output.organization, stripArea, int(sizeof(T)))
                            : std::make_shared<BFImageBuffer>(output, stripArea);
            task->tile = columns > 1 ? std::make_shared<BFImageBuffer>(*strip, piece.area) : strip;
            if (piece.area.IsEmpty())
                task->tile->area = piece.area;
            if (delivery)
                task->strip = strip;
            task->delivery = delivery;
            task->stripIndex = piece.strip;
            task->taskIndex = i;
            if (i < reads.size())
                for (auto const& mesh : meshTasks)
                    if (!mesh->tile->area.Intersection(reads[i]).IsEmpty())
                        task->after.push_back(mesh.get());
            tasks.push_back(task);
        }
        return tasks;
    }

    // The working margin of the render's strips with the sharpening a
    // usable input gives them: the most any strip, tile or block reads past
    // its own edges.
    static int FullMargin(RenderContext<T> const& context, WholeImageAnalysisResult const& analysis)
    {
        Scales const k = ResizeRenderStageTask<T>::ScalesOf(context, analysis);
        int const method = parameterAsInt(*context.parameters, keys::OutputSharpeningMethod);
        bool const up = std::max(k.sx, k.sy) > 1.0;
        return ResizeRenderStageTask<T>::WorkingMargin(*context.parameters, k.sx, k.sy, context.inverseScale, up,
                                                       !up || method != 0);
    }

    // taskCount strips, or perTask times as many where each keeps at least
    // kShortestStrip rows (a strip under 4 rows would take the nearest
    // pixel).
    static int StripCount(int taskCount, int rows, int perTask)
    {
        int const tasks = std::max(taskCount, 1);
        int const more = int(std::min<int64_t>(int64_t(tasks) * std::max(perTask, 1), rows / kShortestStrip));
        return std::max(tasks, more);
    }

    // Two strips a task where the strips' working buffers outweigh the
    // meshes of the stage before (large factors), one elsewhere: shorter
    // strips hold fewer rows at once but work their margins twice as often,
    // which pays only where the resize, not the mesh, makes most of the
    // render. The meshes are weighed over the block's whole source (about
    // kMeshBytesPerSourcePixel a pixel) though its tiles hold only a share
    // of them at once: against that share 2x would take two strips too,
    // for a lower peak but more time. A strip takes about kWorkingSamples a
    // pixel over its rows and both margins.
    int StripsPerTask(RenderContext<T> const& context, IntRect const& block, int taskCount) const
    {
        Scales const k = ResizeRenderStageTask<T>::ScalesOf(context, amplon->analysis);
        if (k.down)
            return 1;
        int const margin = ResizeRenderStageTask<T>::MarginOf(context, k);
        double const meshes = kMeshBytesPerSourcePixel * (block.Width() / k.sx) * (block.Height() / k.sy);
        double const strips = kWorkingSamples * double(sizeof(T)) * block.Width() *
                              (block.Height() + 2.0 * margin * std::max(taskCount, 1));
        return strips > meshes ? 2 : 1;
    }

    // Every strip writes each of its pixels (and a streamed one its own
    // image): a copy of the input into the block would go unread.
    bool StartsFromInput() const override { return false; }

    void RequiredInputArea(IntRect const& block, IntRect const&, RenderContext<T>& context, Vector2<int>&,
                           IntRect& inputArea) override
    {
        // The enlargement of the stage before was made from the input read
        // for this block's InputArea, as far as the source reaches: the
        // strips read that same input.
        if (amplon->enlarged && context.input)
            return;
        inputArea = InputArea(block, context, amplon->analysis);
    }

    // The source a block's tasks read: enough for the working buffers of
    // the strips at the block's edges, whatever the input they will find.
    static IntRect InputArea(IntRect const& block, RenderContext<T> const& context,
                             WholeImageAnalysisResult const& analysis)
    {
        Scales const k = ResizeRenderStageTask<T>::ScalesOf(context, analysis);
        int const margin = FullMargin(context, analysis);
        return ResizeInputArea(block.Expanded(margin).Intersection(context.outputArea),
                               ResizeInputAreaSettings(*context.parameters, context.outputArea, k.sourceArea));
    }

    double RelativeCost(RenderContext<T>&) override { return 1.0; }

    static constexpr int kShortestStrip = 64;
    // The working buffer, the warp's grey and edge planes.
    static constexpr double kWorkingSamples = 5.0;

    AmplonRenderPipeline<T>* amplon;
    // Strips per task the block is cut into (the output is the same for
    // any); 0: by StripsPerTask.
    int stripsPerTask = 0;
};

} // namespace amplon
