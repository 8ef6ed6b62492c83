#pragma once

#include "TileRenderStageTask.h"

// Passes a stage's input through unchanged: copies its tile (a strip of the
// current output) from the current input into the current output.
class CopyImageTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override;
};
