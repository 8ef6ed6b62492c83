#pragma once

#include "RenderStageTask.h"

#include <memory>

class BFImageBuffer;

// A task that renders one tile: a view of the stage's target image.
class TileRenderStageTask : public RenderStageTask
{
public:
    using RenderStageTask::RenderStageTask;
    ~TileRenderStageTask() override;

    std::shared_ptr<BFImageBuffer> tile;
    int tileIndex = 0;
    int tileCount = 0;  // tiles the area was divided into, empty ones included
};
