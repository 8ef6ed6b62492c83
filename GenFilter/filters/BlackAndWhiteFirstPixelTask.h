#pragma once

#include "TileRenderStageTask.h"

// The first pass of the black-and-white look over one strip of the stage
// input: colour pre-pass, conversion to gray, vignette, tone table and
// LUT, into the stage's gray image.
class BlackAndWhiteFirstPixelTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;
    ~BlackAndWhiteFirstPixelTask() override;
    void Run() override;
};
