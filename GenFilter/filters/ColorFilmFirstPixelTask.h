#pragma once

#include "TileRenderStageTask.h"

// The first per-pixel pass of the colour film over one strip of the stage
// input: vignette, three strips, tone table, colour pre-pass, split toning
// and LUT, each when active, in that order.
class ColorFilmFirstPixelTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;
    ~ColorFilmFirstPixelTask() override;
    void Run() override;
};
