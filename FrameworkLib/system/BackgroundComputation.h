#pragma once

#include <QRunnable>
#include <QString>

#include <functional>

class QThreadPool;

// A named piece of work run on a thread pool. The finished function gets the
// result back on the manager's thread (the main thread) and never runs after
// a cancellation; the clean-up function runs exactly once for every
// computation that finishes or is cancelled. start, cancel and threadPool
// belong to the main thread.
class BackgroundComputation : public QRunnable
{
public:
    using ComputeFunction = std::function<void(int computeId)>;
    using FinishedFunction = std::function<void(int computeId)>;
    using CleanupFunction = std::function<void()>;

    // Queues the computation on the shared pool (a higher priority starts
    // first) and returns its identifier, greater than 0 and never reused.
    // Without a compute function nothing is queued, the clean-up function
    // runs at once and the result is 0. An empty finished or clean-up
    // function means there is nothing to do at that point.
    static int start(const QString& name, ComputeFunction compute, FinishedFunction finished,
                     CleanupFunction cleanup, int priority = 0);
    // The same on the given pool (the shared pool when null).
    static int start(QThreadPool* pool, const QString& name, ComputeFunction compute, FinishedFunction finished,
                     CleanupFunction cleanup, int priority = 0);

    // A queued computation is dropped at once (its clean-up runs now, on the
    // calling thread); a running or delivered one only loses its finished
    // function. Unknown, finished or cancelled identifiers do nothing.
    static void cancel(int computeId);

    // The shared background pool.
    static QThreadPool* threadPool();

    BackgroundComputation(int computeId, ComputeFunction compute, CleanupFunction cleanup);
    // Runs the clean-up function.
    ~BackgroundComputation() override;

    void run() override;

    int computeId() const { return computeId_; }

private:
    ComputeFunction computeFunction_;
    CleanupFunction cleanupFunction_;
    int computeId_ = -1;
};
