#pragma once

#include <cstdint>
#include <memory>

#include "HeapTrim.h"
#include "Image.h"
#include "MeshMemory.h"
#include "RecycledMappings.h"
#include "RenderStageTask.h"
#include "ResizeRenderStageTask.h"
#include "SourcePlanes.h"

namespace amplon {

template <typename T>
class AmplonRenderPipeline;

// The mesh enlargement and texture blend of one tile of a block's working
// area, into the block's shared enlargement (tile is a view of it).
template <typename T>
class MeshEnlargeRenderStageTask : public RenderStageTask<T>
{
public:
    MeshEnlargeRenderStageTask(RenderStage<T>* owner, RenderContext<T>* context, AmplonRenderPipeline<T>* pipeline)
        : RenderStageTask<T>(owner, context), amplon(pipeline)
    {
    }

    void Run() override
    {
        RenderContext<T>& context = *this->context;
        AbortTester& abort = *context.abortTester;
        abort.ThrowIfAbortRequested();
        Image<T> work(*tile);
        auto const k = ResizeRenderStageTask<T>::ScalesOf(context, amplon->analysis);
        ResizeRenderStageTask<T>::EnlargeInto(work, context, amplon->analysis, *planes, k, *this->progressSink, abort);
        // The tables the tile's mesh freed are kept for the next tile's.
        // Once the block has no tile left to mesh, they and what the heaps
        // kept of the meshes go back to the system, under the buffers of
        // the resize's strips.
        if (--amplon->meshTilesLeft == 0)
        {
            RecycledMappings::ReleaseAll();
            HeapTrim::trim();
        }
        this->progressSink->UpdateProgress(1.0);
    }

    AmplonRenderPipeline<T>* amplon;
    std::shared_ptr<BFImageBuffer> tile;
    std::shared_ptr<SourcePlanes<T>> planes;
};

} // namespace amplon
