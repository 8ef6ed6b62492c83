/*
 * Declares the conversion task; construction is inherited from TileRenderStageTask.
 */
#pragma once

#include "TileRenderStageTask.h"

class OutputRenderStageTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override;
};
