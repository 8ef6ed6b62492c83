#pragma once

#include "BFImageBuffer.h"
#include "RenderStageTask.h"
#include "TaskCountForTarget.h"

#include <algorithm>
#include <memory>
#include <vector>

class RenderParameters;
class RenderStage;

// One Task per non-empty nearly square tile of the target (about as many as
// TaskCountForTarget gives for taskCount; taskCount itself when not bandable:
// a stage whose tiles are part of its result), each holding a
// view of its tile. Task must derive from TileRenderStageTask and be
// constructible from (RenderStage*, RenderParameters*).
template <typename Task>
std::vector<std::shared_ptr<RenderStageTask>> MakeTileTasks(int taskCount, RenderParameters* parameters,
                                                            BFImageBuffer* target, RenderStage* stage,
                                                            bool bandable = true)
{
    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    if (!target || target->area.IsEmpty())
        return tasks;
    std::vector<IntRect> const tiles =
        target->area.DivideIntoSquares(static_cast<unsigned int>(bandable ? TaskCountForTarget::of(taskCount, *target) : std::max(taskCount, 1)));
    for (IntRect const& tileRect : tiles)
    {
        if (tileRect.IsEmpty())
            continue;
        auto task = std::make_shared<Task>(stage, parameters);
        task->tileCount = static_cast<int>(tiles.size());
        task->tile = std::make_shared<BFImageBuffer>(*target, tileRect);
        task->tileIndex = static_cast<int>(tasks.size());
        tasks.push_back(task);
    }
    return tasks;
}
