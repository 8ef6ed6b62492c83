#pragma once

#include "BFResult.h"

#include <atomic>
#include <exception>
#include <memory>
#include <vector>

class RenderStageTask;

// The tasks of one blocking map-reduce, shared by the calling thread and the
// render pool's workers that join it. Each thread claims tasks until none is
// left, starting at its own share of the list: when one stage after another
// divides a block the same way, a worker with a fixed slot then tends to get
// the part whose input it wrote and still has in its cache. The threads only
// record results; the caller folds them, in the order the tasks finished,
// once all are done, so no lock is taken while tasks run.
class RenderTaskBatch
{
public:
    using MapFunction = BFResult (*)(const std::shared_ptr<RenderStageTask>&);
    using ReduceFunction = void (*)(BFResult& accumulated, const BFResult& value);

    // tasks stays the caller's and must outlive the batch; participants is
    // the number of threads the shares are cut for (at least one).
    RenderTaskBatch(std::vector<std::shared_ptr<RenderStageTask>>& tasks, int participants, MapFunction map,
                    ReduceFunction reduce);

    RenderTaskBatch(const RenderTaskBatch&) = delete;
    RenderTaskBatch& operator=(const RenderTaskBatch&) = delete;

    // Claims and runs tasks until none is left to claim. slot: 0 for the
    // calling thread, a worker's own number for a worker.
    void RunTasks(int slot);

    bool HasTasksLeft() const { return taken.load(std::memory_order_relaxed) < count; }

    // A worker enters before its first RunTasks and leaves after its last.
    // Nothing of the batch may be touched after Leave: its caller may have
    // returned.
    void Enter() { inside.fetch_add(1); }
    void Leave() { inside.fetch_sub(1); }

    // Every task has finished and every worker has left.
    bool IsDone() const { return finished.load() == count && inside.load() == 0; }

    // Once IsDone, on the calling thread: the results folded into success in
    // the order the tasks finished, or the first exception (by that order)
    // that a map step let out, rethrown.
    BFResult Result() const;

private:
    std::shared_ptr<RenderStageTask>* const tasks;  // the caller's; read only for a claimed task
    size_t const count;
    size_t const participants;
    MapFunction const map;
    ReduceFunction const reduce;
    std::unique_ptr<std::atomic<bool>[]> const claimed;
    std::vector<BFResult> results;           // by task; written by the thread that ran it
    std::vector<std::exception_ptr> thrown;  // by task; likewise
    std::vector<size_t> finishOrder;         // task indices; position taken from finishing
    std::atomic<size_t> taken{0};
    std::atomic<size_t> finishing{0};
    std::atomic<size_t> finished{0};
    std::atomic<int> inside{0};
};
