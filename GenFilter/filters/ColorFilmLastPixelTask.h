#pragma once

#include "TileRenderStageTask.h"

// The last per-pixel pass of the colour film over one strip of the output:
// texture overlays, grain and borders.
class ColorFilmLastPixelTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;
    ~ColorFilmLastPixelTask() override;
    void Run() override;
};
