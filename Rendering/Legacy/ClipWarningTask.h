#pragma once

#include "TileRenderStageTask.h"

// Paints the clipping warning of one strip of the clipping-warning stage's
// output. Float images are painted; images of other sample sizes are copied
// through unchanged.
class ClipWarningTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override;
};
