#pragma once

#include "TileRenderStageTask.h"

#include <memory>

class LensCorrection;

// Corrects one tile of the lens correction stage's output.
class LensCorrectionTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override;

    std::shared_ptr<LensCorrection> lensCorrection;
};
