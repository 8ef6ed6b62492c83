#pragma once

#include "FolderString.h"
#include "Stateful.h"

#include <QMutex>
#include <QObject>

#include <atomic>

class QThread;
class QTimer;

// Base of the background scanners. Each scanner owns one thread and lives
// on it. Work is pulled in steps: a single-shot timer runs one extract step
// and is armed again, `throttle` milliseconds later, for as long as the
// subclass reports work (idle false). A producer that adds work to an idle
// scanner posts extractEvent to restart the chain.
class ScannerThread : public QObject, public Stateful
{
    Q_OBJECT

public:
    ScannerThread();
    ~ScannerThread() override;

    virtual QStringList statusLines() const { return Stateful::statusLines(); }

    // Thread-safe: applied at once on the scanner's own thread, else queued.
    void setThrottle(int milliseconds);
    // Only ever shortens the interval.
    void throttleUp(int milliseconds);
    int throttle() const { return throttle_; }

    FolderString hotPath() const;
    bool isOwnThread() const;
    bool isRunning() const { return running_.load(); }
    bool isIdle() const { return idle_.load(); }
    QThread* workerThread() const { return thread_; }

    // How long stopping waits for the thread before it gives up, with a log
    // line, rather than hang the caller.
    static constexpr int kStopWaitMs = 30000;

signals:
    void hotPathChanged(FolderString newHotPath);

public:
    // Waits for the thread to end, at most `milliseconds` (negative: no
    // limit); whether it ended.
    bool wait(int milliseconds);

public slots:
    void start();
    void quit();
    // Waits for the thread to end, without a time limit.
    void wait();
    void setHotPath(FolderString fk);

protected:
    // Run on the worker thread as it starts and as it ends.
    virtual void initialize();
    virtual void cleanup();
    virtual void beforeExtract() {}
    virtual void afterExtract() {}
    virtual void idleChanged() {}
    // Takes and processes the next piece of work.
    virtual void extract() = 0;

    // Restarts the extract chain of an idle scanner (queued).
    void postExtract();
    // Sets the idle flag, calling idleChanged when it changes.
    void setIdle(bool idle);

    // Stops and joins the thread; subclasses call it first in their
    // destructors, so no slot of theirs runs while they are destroyed.
    void stopAndJoin();

private slots:
    void extractEvent();
    void internalSetThrottle(int t);
    void internalThrottleUp(int t);

private:
    QThread* thread_ = nullptr;
    std::atomic<bool> idle_{true};
    int throttle_ = 500;
    QTimer* timer_ = nullptr;
    mutable QMutex hotPathMutex_;
    FolderString hotPath_;
    std::atomic<bool> running_{false};
    bool threadLeaked_ = false;
    // A start asked for while a quit winds down, run once the thread ends.
    QMetaObject::Connection restartAfterQuit_;
};
