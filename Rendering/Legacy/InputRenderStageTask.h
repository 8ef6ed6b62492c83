/*
 * Declares the tile task that scales, converts and turns the source.
 */
#pragma once

#include "TileRenderStageTask.h"

class InputRenderStageTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override;
};
