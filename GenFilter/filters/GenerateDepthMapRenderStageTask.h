#pragma once

#include "TileRenderStageTask.h"

class BlurRenderStage;

// One horizontal strip of the blur stage's depth map: the selection mask
// sharpened and optionally inverted (0 without a mask), the focus regions
// painted over it, and the strip's rows' focus sums for the zoom centre.
class GenerateDepthMapRenderStageTask : public TileRenderStageTask
{
public:
    GenerateDepthMapRenderStageTask(BlurRenderStage* stage, RenderParameters* parameters);
    ~GenerateDepthMapRenderStageTask() override;

    void Run() override;

private:
    BlurRenderStage* blurStage;
};
