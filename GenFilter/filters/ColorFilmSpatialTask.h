#pragma once

#include "TileRenderStageTask.h"

// The neighbourhood pass of the colour film over one square of the output:
// infrared false colour, then the focus effects.
class ColorFilmSpatialTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;
    ~ColorFilmSpatialTask() override;
    void Run() override;
};
