/*
 * Declares the tile task that copies the source upright.
 */
#pragma once

#include "TileRenderStageTask.h"

class OrientationRenderStageTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override;
};
