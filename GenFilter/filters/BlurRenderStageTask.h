#pragma once

#include "TileRenderStageTask.h"

class BlurRenderStage;

// Blurs one square of the blur stage's output (or shows the depth map
// there): the input planes around it in linear light, the highlight boost,
// the convolution (normalised with a selection mask, by direction sectors
// without one), the smooth blending at the selection's edge, the grain, and
// the planes written back in the output's format.
class BlurRenderStageTask : public TileRenderStageTask
{
public:
    BlurRenderStageTask(BlurRenderStage* stage, RenderParameters* parameters);
    ~BlurRenderStageTask() override;

    void Run() override;

private:
    BlurRenderStage* blurStage;
};
