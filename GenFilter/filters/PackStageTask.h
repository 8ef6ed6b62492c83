#pragma once

#include "TileRenderStageTask.h"

// Packs the float input of the pack stage into one strip of its output.
class PackStageTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override;
};
