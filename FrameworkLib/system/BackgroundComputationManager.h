#pragma once

#include <QHash>
#include <QObject>
#include <QString>

class QThreadPool;
struct ComputationRecord;

// The process-wide keeper of pending background computations and owner of
// the shared background pool. Created on first use and never destroyed; the
// program first uses it on the main thread, where finished functions then
// run. Its tables are used on that thread only.
class BackgroundComputationManager : public QObject
{
    Q_OBJECT

public:
    static BackgroundComputationManager* instance();

    // The shared pool's size for a machine with `idealThreadCount` logical
    // processors: half of them (rounded down) from 4 on, all below, at least 1.
    static int threadCountFor(int idealThreadCount);

    // "no jobs" when nothing is pending, else the pending names joined by ", ".
    QString describeJobs() const;

    QThreadPool* threadPool() const { return threadPool_; }

private slots:
    void computationFinished(int computeId);

private:
    friend class BackgroundComputation;

    BackgroundComputationManager();
    ~BackgroundComputationManager() override;

    QThreadPool* threadPool_;
    int lastComputeId_ = 0;
    QHash<int, ComputationRecord*> computations_;
};
