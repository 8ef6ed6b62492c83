#pragma once

#include "TileRenderStageTask.h"

// Converts one strip of the unpack stage's input into its working image.
class ConvertToProPhotoTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override;
};
