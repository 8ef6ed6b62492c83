#pragma once

#include "TileRenderStageTask.h"

// The last pass of the black-and-white look over one strip of the output:
// overlays, grain and borders on the gray image, then the gray written,
// neutral or split-toned, into the colour output.
class BlackAndWhiteLastPixelTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;
    ~BlackAndWhiteLastPixelTask() override;
    void Run() override;
};
