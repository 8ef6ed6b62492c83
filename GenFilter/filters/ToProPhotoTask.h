#pragma once

#include "TileRenderStageTask.h"

// Converts one strip of the statistics stage's input into the float working
// image.
class ToProPhotoTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override;
};
