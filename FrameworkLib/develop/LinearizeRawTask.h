#pragma once

#include <memory>
#include <vector>

#include "TileRenderStageTask.h"

class BFImageBuffer;
class RenderParameters;
class RenderStage;

// Linearises one horizontal strip of the linearised mosaic (the stage's
// destination, at the active area's origin) from the stage's source mosaic
// through the pipeline's RawLinearizePlane.
class LinearizeRawTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;
    void Run() override;

    // One task per horizontal strip of target; none for an empty area.
    static std::vector<std::shared_ptr<RenderStageTask>> makeTasks(int taskCount, RenderParameters* parameters,
                                                                   BFImageBuffer* target, RenderStage* stage);
};
