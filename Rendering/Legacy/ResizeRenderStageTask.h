/*
 * Scales one output tile, which the base class holds.
 */
#pragma once

#include "TileRenderStageTask.h"

class ResizeRenderStageTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override;
};
