#pragma once

#include <QObject>
#include <QReadWriteLock>
#include <QString>

// A long-lived worker of the named thread pool (BFThreadPool). Each start
// runs process() once on the worker's own thread; runs never overlap.
// Subclasses poll isAbortRequested() inside process() and return soon after
// it turns true.
class BFThread : public QObject
{
    Q_OBJECT

public:
    // The pool's own priority value: idle thread priority plus lowPriorityFlag.
    static constexpr int LowPriorityIdle = 8;

    BFThread();
    ~BFThread() override;

    void requestAbort();
    void clearAbort();
    bool isAbortRequested() const;

    // Requests abort, then waits up to about 60 s for the current run to
    // end; true when the worker is not running any more.
    bool requestAbortAndWait();

    bool isRunning() const;

    void setLowPriorityFlag();
    void clearLowPriorityFlag();
    bool lowPriorityFlag() const;

    // "BFTP: <registered name>", given to the worker's thread at every start.
    QString threadName() const;
    void setThreadName(const QString& name);

    QString groupName() const;
    void setGroupName(const QString& name);

    // QThread::Priority values 0..7, or LowPriorityIdle; 3 (normal) at first.
    int priority() const;

    // Sleeps the calling thread.
    static void sleep(unsigned long milliseconds);

    // For subclasses that keep more state under the same lock.
    QReadWriteLock& stateLockObject();

public slots:
    virtual void process() = 0;
    // Runs process() with the running state around it; the pool invokes it
    // on the worker's thread.
    void _processInternal();
    void Postprocess();
    void Preprocess();

private:
    friend class BFThreadPool;
    void storePriority(int priority);

    bool lowPriorityFlag_ = false;
    bool abortRequested_ = false;
    int priority_ = 3;
    bool running_ = false;
    QString threadName_;
    QString groupName_;
    mutable QReadWriteLock stateLock_;
    mutable QReadWriteLock abortLock_;
};
