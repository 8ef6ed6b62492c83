#pragma once

#include "TileRenderStageTask.h"

// The neighbourhood pass of the black-and-white look over one square of the
// output: the focus effects read the whole gray image and write the
// square into the stage's second gray image.
class BlackAndWhiteSpatialTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;
    ~BlackAndWhiteSpatialTask() override;
    void Run() override;
};
