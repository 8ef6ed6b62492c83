/*
 * Keeps a pooled worker's run state and its abort request behind two separate read-write locks.
 * The pool queues _processInternal() on the worker's thread, where it brackets the subclass's
 * process() with the running flag that other threads poll. Aborting is cooperative, and a new run
 * does not reset the request: it stands until clearAbort().
 */
#include "BFThread.h"

#include <QThread>

BFThread::BFThread() = default;

BFThread::~BFThread() = default;

void BFThread::requestAbort()
{
    QWriteLocker locker(&abortLock_);
    abortRequested_ = true;
}

void BFThread::clearAbort()
{
    QWriteLocker locker(&abortLock_);
    abortRequested_ = false;
}

bool BFThread::isAbortRequested() const
{
    QReadLocker locker(&abortLock_);
    return abortRequested_;
}

// Must not be called from inside process(): running_ clears only after that returns, so the wait
// would last all 200 * 300 ms = 60 s and give false.
bool BFThread::requestAbortAndWait()
{
    requestAbort();
    constexpr int kPauses = 200;
    constexpr unsigned long kPauseMs = 300;
    for (int check = 0; check <= kPauses; ++check) {
        // A run still queued does not count as running.
        if (!isRunning())
            return true;
        if (check < kPauses)
            sleep(kPauseMs);
    }
    // Still running at the last of the 201 checks.
    return false;
}

bool BFThread::isRunning() const
{
    QReadLocker locker(&stateLock_);
    return running_;
}

void BFThread::setLowPriorityFlag()
{
    QWriteLocker locker(&stateLock_);
    lowPriorityFlag_ = true;
}

void BFThread::clearLowPriorityFlag()
{
    QWriteLocker locker(&stateLock_);
    lowPriorityFlag_ = false;
}

bool BFThread::lowPriorityFlag() const
{
    QReadLocker locker(&stateLock_);
    return lowPriorityFlag_;
}

QString BFThread::threadName() const
{
    QReadLocker locker(&stateLock_);
    return threadName_;
}

void BFThread::setThreadName(const QString& name)
{
    QWriteLocker locker(&stateLock_);
    threadName_ = name;
}

QString BFThread::groupName() const
{
    QReadLocker locker(&stateLock_);
    return groupName_;
}

void BFThread::setGroupName(const QString& name)
{
    QWriteLocker locker(&stateLock_);
    groupName_ = name;
}

int BFThread::priority() const
{
    QReadLocker locker(&stateLock_);
    return priority_;
}

// Only records the value; BFThreadPool::applyPriority() changes the thread itself.
void BFThread::storePriority(int priority)
{
    QWriteLocker locker(&stateLock_);
    priority_ = priority;
}

void BFThread::sleep(unsigned long milliseconds)
{
    QThread::msleep(milliseconds);
}

// The lock is not recursive: calling the accessors here while holding it for writing deadlocks.
QReadWriteLock& BFThread::stateLockObject()
{
    return stateLock_;
}

void BFThread::_processInternal()
{
    Preprocess();
    process();
    Postprocess();
}

void BFThread::Preprocess()
{
    // Released on return, so process() can use the locked accessors.
    QWriteLocker locker(&stateLock_);
    lowPriorityFlag_ = false;
    running_ = true;
}

void BFThread::Postprocess()
{
    QWriteLocker locker(&stateLock_);
    running_ = false;
}
