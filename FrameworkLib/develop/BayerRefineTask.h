#pragma once

#include <memory>
#include <vector>

#include "TileRenderStageTask.h"

class BFImageBuffer;
class RenderParameters;
class RenderStage;

// Refines one tile of the stage's output from a Bayer first step made for the
// whole output (on a compute device): the tile demosaic's second step, so
// that tiles run in parallel give the pixels one whole run gives.
class BayerRefineTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;
    void Run() override;

    // Refines the parameters' current output from their current input and
    // firstStep (over bayerRefineArea of that output) in taskCount tiles on
    // the render pool. False when a tile's refinement refuses; throws the
    // abort tester's exception.
    static bool refineOutput(RenderStage* stage, RenderParameters& parameters,
                             std::shared_ptr<const BFImageBuffer> firstStep,
                             const std::vector<std::vector<int>>& pattern);

    std::shared_ptr<const BFImageBuffer> firstStep;
    const std::vector<std::vector<int>>* pattern = nullptr;
};
