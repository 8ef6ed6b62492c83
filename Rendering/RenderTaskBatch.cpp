#include "RenderTaskBatch.h"

#include "JobThreadShare.h"
#include "RasterResidencyTrimmer.h"

#include <algorithm>
#include <thread>

RenderTaskBatch::RenderTaskBatch(std::vector<std::shared_ptr<RenderStageTask>>& tasks_, int participants_,
                                 MapFunction map_, ReduceFunction reduce_)
    : tasks(tasks_.data()),
      count(tasks_.size()),
      participants(static_cast<size_t>(std::max(1, participants_))),
      map(map_),
      reduce(reduce_),
      claimed(new std::atomic<bool>[tasks_.size()]),
      results(tasks_.size()),
      thrown(tasks_.size()),
      finishOrder(tasks_.size())
{
    for (size_t i = 0; i < count; ++i)
        claimed[i].store(false, std::memory_order_relaxed);
}

void RenderTaskBatch::RunTasks(int slot)
{
    if (count == 0)
        return;
    // The tasks run side by side: each splits its rows onto its share of
    // the cores only.
    static int const cores = std::max(1, int(std::thread::hardware_concurrency()));
    JobThreadShare const share(cores / int(std::min(count, participants)));
    size_t const first = (static_cast<size_t>(std::max(0, slot)) % participants) * count / participants;
    for (size_t k = 0; k < count && HasTasksLeft(); ++k)
    {
        size_t const i = (first + k) % count;
        if (claimed[i].load(std::memory_order_relaxed) || claimed[i].exchange(true, std::memory_order_acq_rel))
            continue;
        taken.fetch_add(1, std::memory_order_relaxed);
        try
        {
            results[i] = map(tasks[i]);
        }
        catch (...)
        {
            // Taken back to the caller: a worker thread must not end in an
            // exception, and the caller must not leave while tasks run.
            thrown[i] = std::current_exception();
        }
        finishOrder[finishing.fetch_add(1, std::memory_order_relaxed)] = i;
        finished.fetch_add(1, std::memory_order_release);
        // Whole rasters of very large images stay out of resident memory.
        RasterResidencyTrimmer::checkpoint();
    }
}

BFResult RenderTaskBatch::Result() const
{
    BFResult result(BFResult::kSuccess);
    for (size_t const i : finishOrder)
        if (thrown[i])
            std::rethrow_exception(thrown[i]);
    for (size_t const i : finishOrder)
        reduce(result, results[i]);
    return result;
}
