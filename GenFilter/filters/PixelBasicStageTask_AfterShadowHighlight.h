#pragma once

#include "TileRenderStageTask.h"

// One strip of the split path's second pass, after the tone-scale step.
class PixelBasicStageTask_AfterShadowHighlight : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override;
};
