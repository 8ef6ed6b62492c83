#pragma once

#include "TileRenderStageTask.h"

// One strip of the basic panel's single pass (engines 1 and 2): the raw or
// the rendered kernel over the strip, chosen by the stage's useRawColor.
class PixelBasicStageTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override;
};
