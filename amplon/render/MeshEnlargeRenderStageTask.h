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
        // The tile's mesh is gone. Once the freed meshes are worth a trim,
        // their pages go back to the system, which the allocator would keep
        // for blocks of that size, under the buffers of the stages after
        // this one. A quarter of the usual size: holding back the full one
        // lets the peak grow past the tiles' share.
        double const sourcePixels = double(work.area.Width()) / k.sx * (double(work.area.Height()) / k.sy);
        uint64_t const meshBytes = uint64_t(kMeshBytesPerSourcePixel * sourcePixels);
        uint64_t const untrimmed = amplon->untrimmedMeshBytes += meshBytes;
        if (untrimmed >= kTrimAfterBytes)
        {
            amplon->untrimmedMeshBytes -= untrimmed;
            HeapTrim::trim();
        }
        // The tables kept for the next tile's mesh go once the block has no
        // tile left to mesh: the resize's strips then have their room.
        if (--amplon->meshTilesLeft == 0)
            RecycledMappings::ReleaseAll();
        this->progressSink->UpdateProgress(1.0);
    }

    static constexpr uint64_t kTrimAfterBytes = HeapTrim::kWorthTrimmingBytes / 4;

    AmplonRenderPipeline<T>* amplon;
    std::shared_ptr<BFImageBuffer> tile;
    std::shared_ptr<SourcePlanes<T>> planes;
};

} // namespace amplon
