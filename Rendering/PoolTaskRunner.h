#pragma once

#include "BFResult.h"

#include <memory>
#include <vector>

class RenderStageTask;

// Runs a stage's tasks as a blocking map-reduce on the global thread pool,
// the calling thread taking part. Each thread starts at its own share of the
// list, so that a helper tends to get the part of the next stage whose input
// it wrote.
class PoolTaskRunner
{
public:
    using MapFunction = BFResult (*)(const std::shared_ptr<RenderStageTask>&);
    using ReduceFunction = void (*)(BFResult& accumulated, const BFResult& value);

    // Maps every task once and folds the results, one at a time in the order
    // the tasks finish, into a result that starts as success. Returns when
    // every task has finished and every helper has left; nothing of the call
    // is kept beyond that.
    static BFResult Run(std::vector<std::shared_ptr<RenderStageTask>>& tasks, MapFunction map, ReduceFunction reduce);
};
