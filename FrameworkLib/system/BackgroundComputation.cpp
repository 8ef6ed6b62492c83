/*
 * Hands work to a thread pool and ties it to a record that the manager keeps until the result is
 * back. start files the record under a new identifier and queues the runnable; run does the work
 * on a pool thread and posts computationFinished to the manager, whose slot frees both objects.
 * The clean-up function is called by the destructor, so deleting the runnable is what runs it.
 */
#include "BackgroundComputation.h"

#include <QMetaObject>
#include <QThreadPool>

#include "BackgroundComputationManager.h"
#include "ComputationRecord.h"
#include "LogToConsole.h"

int BackgroundComputation::start(const QString& name, ComputeFunction compute, FinishedFunction finished,
                                 CleanupFunction cleanup, int priority)
{
    return start(nullptr, name, std::move(compute), std::move(finished), std::move(cleanup), priority);
}

int BackgroundComputation::start(QThreadPool* pool, const QString& name, ComputeFunction compute,
                                 FinishedFunction finished, CleanupFunction cleanup, int priority)
{
    BackgroundComputationManager* manager = BackgroundComputationManager::instance();
    if (!compute) {
        LogToConsole(QStringLiteral("BackgroundComputation::start: no compute function for %1").arg(name));
        // No runnable exists yet whose destructor would do this, so the clean-up is called by
        // hand.
        if (cleanup)
            cleanup();
        return 0;
    }
    if (!pool)
        pool = manager->threadPool();

    // Counting up before use makes the first identifier 1 and leaves 0 to mean that nothing was
    // queued.
    const int computeId = ++manager->lastComputeId_;
    auto* record = new ComputationRecord;
    record->name = name;
    record->pool = pool;
    record->finishedFunction = std::move(finished);
    record->runnable = new BackgroundComputation(computeId, std::move(compute), std::move(cleanup));
    manager->computations_.insert(computeId, record);
    pool->start(record->runnable, priority);
    return computeId;
}

void BackgroundComputation::cancel(int computeId)
{
    BackgroundComputationManager* manager = BackgroundComputationManager::instance();
    ComputationRecord* record = manager->computations_.value(computeId);
    if (!record)
        return;
    // tryTake succeeds only while the runnable still waits in the queue. From then on the pool no
    // longer knows it, so it can be deleted here.
    if (!record->pool->tryTake(record->runnable)) {
        // Running or already run: the result still arrives, and is dropped.
        record->cancelled = true;
        return;
    }
    // The entry goes first: the clean-up runs inside the delete below, and a cancel of the same
    // identifier from there finds nothing.
    manager->computations_.remove(computeId);
    delete record->runnable;
    delete record;
}

QThreadPool* BackgroundComputation::threadPool()
{
    return BackgroundComputationManager::instance()->threadPool();
}

BackgroundComputation::BackgroundComputation(int computeId, ComputeFunction compute, CleanupFunction cleanup)
    : computeFunction_(std::move(compute))
    , cleanupFunction_(std::move(cleanup))
    , computeId_(computeId)
{
    // The manager deletes the runnable on its own thread, never the pool.
    setAutoDelete(false);
}

BackgroundComputation::~BackgroundComputation()
{
    if (cleanupFunction_)
        cleanupFunction_();
}

void BackgroundComputation::run()
{
    BackgroundComputationManager* manager = BackgroundComputationManager::instance();
    computeFunction_(computeId_);
    // Last use of this object on the pool thread; the manager may delete it
    // as soon as the call is queued.
    QMetaObject::invokeMethod(manager, "computationFinished", Qt::QueuedConnection, Q_ARG(int, computeId_));
}
