/*
 * Declares the tile task that carries out the crop-and-rotate scaling.
 */
#pragma once

#include "TileRenderStageTask.h"

class CropRotateResizeRenderStageTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override;
};
