#pragma once

#include "BFResult.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

class RenderTaskBatch;

// The render framework's own threads for task batches. An idle worker
// sleeps on a condition until a batch opens a seat for it, and a caller
// whose tasks are all claimed sleeps until the workers in its batch have
// left: no thread burns a core while it waits. The workers are plain threads that make no Qt
// calls of their own (only the tasks they run do). They are started on first
// use and joined by Shutdown, which runs when the application object is
// destroyed (the start of the program's exit) and, for a process without
// one, from a static destructor. After Shutdown every batch runs on its
// caller alone, so no thread starts while the process ends.
class RenderWorkerPool
{
public:
    // The process's pool; its workers start with the first batch.
    static RenderWorkerPool& Instance();

    // Stops and joins the workers, once they have finished the tasks they
    // run; batches still open are finished by their callers. Safe to call
    // more than once, before the pool was ever used and from any thread;
    // returns when every worker has ended. Called on a worker, it waits
    // neither for that worker nor for a join another thread is doing.
    static void Shutdown();
    static bool IsShutDown();

    // Runs batch's tasks with the calling thread taking part and at most
    // helpers workers joining (fewer when the workers are busy, none after
    // Shutdown). limit caps the workers taking part in all batches at once.
    // Returns batch.Result() when every task has finished and every worker
    // has left the batch. A task may run a batch of its own: its thread then
    // runs what no idle worker takes, so it never waits for busy workers.
    BFResult Run(RenderTaskBatch& batch, int helpers, int limit);

    RenderWorkerPool(const RenderWorkerPool&) = delete;
    RenderWorkerPool& operator=(const RenderWorkerPool&) = delete;

private:
    struct OpenBatch
    {
        RenderTaskBatch* batch;
        int seatsLeft;  // workers that may still join
    };

    RenderWorkerPool() = default;
    ~RenderWorkerPool() = default;

    void Stop();
    bool StartWorkers(int wanted);
    bool Open(RenderTaskBatch& batch, int helpers);
    void Close(RenderTaskBatch& batch);
    void WaitUntilDone(const RenderTaskBatch& batch);
    void WorkerLoop(int index);
    // The first open batch a worker may help with, entered; null when none.
    // Under openMutex.
    RenderTaskBatch* JoinOpenBatch();
    bool HasSeatFor(int index) const;

    // The open batches, the seats and the limit; idle workers sleep on wake,
    // callers whose batch still has workers in it on batchDone.
    std::mutex openMutex;
    std::condition_variable wake;
    std::condition_variable batchDone;
    std::vector<OpenBatch> openBatches;
    int seatsOpen = 0;
    int activeLimit = 0;
    int waitingCallers = 0;
    std::atomic<bool> stopRequested{false};

    std::mutex threadsMutex;
    std::condition_variable allJoined;
    std::vector<std::thread> workers;  // guarded by threadsMutex
    std::atomic<int> workerCount{0};
    bool stopped = false;              // no more workers start; guarded by threadsMutex
    bool joined = false;               // every worker has ended; guarded by threadsMutex
};
