#pragma once

#include <memory>
#include <vector>

#include "TileRenderStageTask.h"

class BFImageBuffer;
class RenderParameters;
class RenderStage;

// Copies one horizontal strip of a staggered (SuperCCD) mosaic, the stage's
// source, into the upright intermediate mosaic, the stage's destination
// (origin (0, 0)): each photosite moves to its place on the turned grid.
class FujiRotate45Task : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;
    void Run() override;

    // The intermediate position (column, row) of the source photosite at
    // column c, row r (counted from the source's top-left) for a diagonal
    // width w; false when the read-out order skips that column.
    static bool targetOf(int c, int r, int w, int fujiLayout, int& column, int& row);

    // One task per horizontal strip of target (the source mosaic).
    static std::vector<std::shared_ptr<RenderStageTask>> makeTasks(int taskCount, RenderParameters* parameters,
                                                                   BFImageBuffer* target, RenderStage* stage);
};
