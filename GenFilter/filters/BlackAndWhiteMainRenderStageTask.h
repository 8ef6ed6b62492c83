#pragma once

#include "TileRenderStageTask.h"

// The square tasks the black-and-white stage hands out when asked for its
// tasks; they do nothing, the stage's passes make their own.
class BlackAndWhiteMainRenderStageTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;
    ~BlackAndWhiteMainRenderStageTask() override;
    void Run() override;
};
