#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <vector>

#include "RenderStageTask.h"

namespace amplon {

// One list of the tasks of a stage and of the next, which run together: each
// later task right after the last earlier one it runs after (at the front if
// none), so that workers taking the first task that may start keep to the
// earlier stage's order and pick a later task up as soon as it can run.
template <typename T>
std::vector<std::shared_ptr<RenderStageTask<T>>> JoinStageTasks(std::vector<std::shared_ptr<RenderStageTask<T>>> earlier,
                                                                std::vector<std::shared_ptr<RenderStageTask<T>>> later)
{
    std::map<RenderStageTask<T> const*, size_t> position;
    for (size_t i = 0; i < earlier.size(); ++i)
        position[earlier[i].get()] = i + 1;
    // followers[p]: the later tasks whose last forerunner is earlier[p - 1].
    std::vector<std::vector<std::shared_ptr<RenderStageTask<T>>>> followers(earlier.size() + 1);
    for (auto& task : later)
    {
        size_t last = 0;
        for (RenderStageTask<T> const* before : task->after)
        {
            auto const at = position.find(before);
            if (at != position.end() && at->second > last)
                last = at->second;
        }
        followers[last].push_back(std::move(task));
    }
    std::vector<std::shared_ptr<RenderStageTask<T>>> joined;
    joined.reserve(earlier.size() + later.size());
    for (size_t p = 0; p <= earlier.size(); ++p)
    {
        if (p > 0)
            joined.push_back(std::move(earlier[p - 1]));
        for (auto& task : followers[p])
            joined.push_back(std::move(task));
    }
    return joined;
}

} // namespace amplon
