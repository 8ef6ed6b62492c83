#pragma once

#include "MakeStripTasks.h"
#include "MakeTileTasks.h"

// The task factories of the full-edit stages: one Task per horizontal strip
// or per square tile of the target, each with a view of its piece. They are
// the render framework's own factories under the names the full-edit and
// creative stages use.
template <typename TaskT>
std::vector<std::shared_ptr<RenderStageTask>> DivideIntoStripTasks(int pieceCount, RenderParameters* parameters,
                                                                   BFImageBuffer* target, RenderStage* stage)
{
    return MakeStripTasks<TaskT>(pieceCount, parameters, target, stage);
}

// Empty tiles get no task; every task still reports the full tile count.
template <typename TaskT>
std::vector<std::shared_ptr<RenderStageTask>> DivideIntoSquareTasks(int pieceCount, RenderParameters* parameters,
                                                                    BFImageBuffer* target, RenderStage* stage)
{
    return MakeTileTasks<TaskT>(pieceCount, parameters, target, stage);
}
