#pragma once

#include "TileRenderStageTask.h"

// The square tasks the colour-film stage hands out when asked for its
// tasks; they do nothing, the stage's passes make their own.
class ColorFilmMainRenderStageTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;
    ~ColorFilmMainRenderStageTask() override;
    void Run() override;
};
