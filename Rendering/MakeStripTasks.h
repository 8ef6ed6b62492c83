#pragma once

#include "BFImageBuffer.h"
#include "RenderStageTask.h"
#include "TaskCountForTarget.h"

#include <algorithm>
#include <memory>
#include <vector>

class RenderParameters;
class RenderStage;

// One Task per full-width horizontal strip of the target (as many strips as
// TaskCountForTarget gives for taskCount, at most one per row; taskCount
// itself when not bandable: a stage whose strips are part of its result), each holding a view of its strip, numbered
// from the top. Task must derive from TileRenderStageTask and be
// constructible from (RenderStage*, RenderParameters*).
template <typename Task>
std::vector<std::shared_ptr<RenderStageTask>> MakeStripTasks(int taskCount, RenderParameters* parameters,
                                                             BFImageBuffer const* target, RenderStage* stage,
                                                             bool bandable = true)
{
    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    if (!target || target->area.IsEmpty())
        return tasks;
    std::vector<IntRect> const strips =
        target->area.DivideIntoHorizontalStrips(static_cast<unsigned int>(bandable ? TaskCountForTarget::of(taskCount, *target) : std::max(taskCount, 1)));
    for (size_t i = 0; i < strips.size(); ++i)
    {
        auto task = std::make_shared<Task>(stage, parameters);
        task->tile = std::make_shared<BFImageBuffer>(*target, strips[i]);
        task->tileIndex = static_cast<int>(i);
        task->tileCount = static_cast<int>(strips.size());
        tasks.push_back(task);
    }
    return tasks;
}
