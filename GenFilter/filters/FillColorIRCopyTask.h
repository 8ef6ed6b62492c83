#pragma once

#include "TileRenderStageTask.h"

// Copies the stage input inside its strip into the stage's infrared source
// image, so the infrared pass reads the colours before the first pass
// changed them.
class FillColorIRCopyTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;
    ~FillColorIRCopyTask() override;
    void Run() override;
};
