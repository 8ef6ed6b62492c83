#pragma once

#include "TileRenderStageTask.h"

// One strip of the split path's second pass, after the tone-scale step.
class PixelBasicStageTask_AfterShadowHighlight : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override;

private:
    // The texture and sharpening steps: with the settings the panel gives
    // them (none) they find nothing to do and leave the tile as it is.
    void RunDetailSteps();
};
