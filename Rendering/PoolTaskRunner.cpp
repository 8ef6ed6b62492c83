#include "PoolTaskRunner.h"

#include "RenderTaskBatch.h"
#include "RenderWorkerPool.h"

#include <QThreadPool>

#include <algorithm>

BFResult PoolTaskRunner::Run(std::vector<std::shared_ptr<RenderStageTask>>& tasks, MapFunction map,
                             ReduceFunction reduce)
{
    BFResult result(BFResult::kSuccess);
    if (tasks.empty())
        return result;
    if (tasks.size() == 1)
    {
        reduce(result, map(tasks.front()));
        return result;
    }

    // The global pool's cap is the application's thread cap (and is gone at
    // the very end of the process, when the calling thread runs all).
    int limit = 0;
    if (!RenderWorkerPool::IsShutDown())
        if (QThreadPool* const global = QThreadPool::globalInstance())
            limit = std::max(1, global->maxThreadCount());
    int const helpers = std::min(static_cast<int>(tasks.size()) - 1, limit);
    RenderTaskBatch batch(tasks, helpers + 1, map, reduce);
    if (helpers == 0)
    {
        batch.RunTasks(0);
        return batch.Result();
    }
    return RenderWorkerPool::Instance().Run(batch, helpers, limit);
}
