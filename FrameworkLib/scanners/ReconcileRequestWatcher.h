#pragma once

#include "ReconcileRequest.h"
#include "WatcherRegistry.h"

#include <QObject>

// Follows one reconcile request from another thread: re-emits its progress
// as signals and counts the request and the sub-requests it spawns, so that
// allDone tells when the work is over. Without the recursive flag allDone
// means the request itself finished or was canceled; with it, that every
// spawned sub-request did too.
//
// Lives in its owner's thread; the request posts its notices to it. The
// watcher leaves the request's registry when it is destroyed, so it is never
// called afterwards.
class ReconcileRequestWatcher : public QObject
{
    Q_OBJECT

public:
    explicit ReconcileRequestWatcher(const ReconcileRequest& request, QObject* parent = nullptr);
    ~ReconcileRequestWatcher() override;

    bool event(QEvent* e) override;

    bool isRecursive() const { return recursive_; }
    void setRecursive(bool recursive);
    // The request itself plus every sub-request it reported spawning.
    int expectedCount() const { return expected_; }
    // Requests that finished or were canceled.
    int doneCount() const { return done_; }

signals:
    void populating();
    void populated();
    void canceled(bool c);
    void spawned(int spurCount);
    void allDone();
    void reset();

private:
    void announceIfDone();

    WatcherRegistry::Ptr registry_;
    bool recursive_ = false;
    qint32 expected_ = 1;
    qint32 done_ = 0;
};
