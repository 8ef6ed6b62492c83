#pragma once

#include <memory>
#include <vector>

#include "TileRenderStageTask.h"

class BFImageBuffer;
class RenderParameters;
class RenderStage;

// One horizontal strip of the early raw stage's white balance around the
// demosaic (CfaWhiteBalance of its pipeline): the mosaic's colours brought
// to one response to white from the stage's source into the strip, or the
// developed strip's channels taken back, in place.
class CfaBalanceTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;
    void Run() override;

    bool restore = false;

    // One task per horizontal strip of target; none for an empty area.
    static std::vector<std::shared_ptr<RenderStageTask>> makeTasks(int taskCount, RenderParameters* parameters,
                                                                   BFImageBuffer* target, RenderStage* stage,
                                                                   bool restore);
};
