/*
 * Keeps the pending computations by identifier and sizes the pool they share.
 * BackgroundComputation adds the entries and removes those cancelled while still queued; the
 * others leave through computationFinished, which the event loop calls.
 */
#include "BackgroundComputationManager.h"

#include <QStringList>
#include <QThread>
#include <QThreadPool>

#include <mutex>

#include "BackgroundComputation.h"
#include "ComputationRecord.h"

BackgroundComputationManager* BackgroundComputationManager::instance()
{
    static std::once_flag once;
    static BackgroundComputationManager* manager = nullptr;
    std::call_once(once, [] { manager = new BackgroundComputationManager; });
    return manager;
}

int BackgroundComputationManager::threadCountFor(int idealThreadCount)
{
    // For example, 8 processors give 4 threads, 5 give 2 and 3 give 3; a count of 0 is raised to 1
    // below.
    const int count = idealThreadCount >= 4 ? idealThreadCount / 2 : idealThreadCount;
    return qMax(1, count);
}

BackgroundComputationManager::BackgroundComputationManager()
    : threadPool_(new QThreadPool(this))
{
    threadPool_->setMaxThreadCount(threadCountFor(QThread::idealThreadCount()));
}

BackgroundComputationManager::~BackgroundComputationManager() = default;

QString BackgroundComputationManager::describeJobs() const
{
    if (computations_.isEmpty())
        return QStringLiteral("no jobs");
    QStringList names;
    for (const ComputationRecord* record : computations_)
        names.append(record->name);
    return names.join(QStringLiteral(", "));
}

void BackgroundComputationManager::computationFinished(int computeId)
{
    // Taken out before the finished function runs, so a cancel or describeJobs called from there
    // no longer finds this computation.
    ComputationRecord* record = computations_.take(computeId);
    if (!record)
        return;
    if (!record->cancelled && record->finishedFunction)
        record->finishedFunction(computeId);
    delete record->runnable;
    delete record;
}
