#pragma once

#include <memory>

#include "BFImageBuffer.h"
#include "RenderStageTask.h"

namespace amplon {

// A task that writes one tile of the block's output (a view, owning no
// pixels); tasks that write no pixels leave it empty.
template <typename T>
class TileRenderStageTask : public RenderStageTask<T>
{
public:
    using RenderStageTask<T>::RenderStageTask;

    std::shared_ptr<BFImageBuffer> tile;
};

} // namespace amplon
