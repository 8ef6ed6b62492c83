#pragma once

#include <memory>
#include <vector>

#include "TileRenderStageTask.h"

class BFImageBuffer;
class RenderParameters;
class RenderStage;

// Turns one horizontal strip of the output back by 45 degrees from the
// demosaiced intermediate (the stage's source) with bilinear interpolation.
// Output pixels outside the turned picture are left as they are.
class FujiRotateBackTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;
    void Run() override;

    static std::vector<std::shared_ptr<RenderStageTask>> makeTasks(int taskCount, RenderParameters* parameters,
                                                                   BFImageBuffer* target, RenderStage* stage);
};
