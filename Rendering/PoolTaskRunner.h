#pragma once

#include "BFResult.h"

#include <memory>
#include <vector>

class RenderStageTask;

// Runs a stage's tasks as a blocking map-reduce on the render framework's
// worker pool (RenderWorkerPool), the calling thread taking part. As many
// threads take part as the global thread pool may run (its cap is the
// application's thread cap). Each thread starts at its own share of the
// list, so that a worker tends to get the part of the next stage whose input
// it wrote.
class PoolTaskRunner
{
public:
    using MapFunction = BFResult (*)(const std::shared_ptr<RenderStageTask>&);
    using ReduceFunction = void (*)(BFResult& accumulated, const BFResult& value);

    // Maps every task once and folds the results, one at a time in the order
    // the tasks finish, into a result that starts as success. A single task
    // runs on the calling thread, and so does every task once the pool is
    // shut down. Returns when every task has finished and every worker has
    // left; nothing of the call is kept beyond that. An exception out of map
    // is rethrown here, after every other task has finished. A task may call
    // Run itself: its thread then runs what no idle worker takes, so nested
    // batches never wait for busy workers.
    static BFResult Run(std::vector<std::shared_ptr<RenderStageTask>>& tasks, MapFunction map, ReduceFunction reduce);
};
