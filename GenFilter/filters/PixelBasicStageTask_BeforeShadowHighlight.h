#pragma once

#include "TileRenderStageTask.h"

// One strip of the split path's first pass, before the tone-scale step.
class PixelBasicStageTask_BeforeShadowHighlight : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override;
};
