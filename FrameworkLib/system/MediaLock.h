#pragma once

#include <QMetaObject>
#include <QMutex>
#include <QObject>
#include <QPointer>
#include <QVector>

#include <functional>

#include "DualFolderLockData.h"
#include "LockTicket.h"

template <class LockData>
class Lockable;
template <class LockData>
class LockWatcher;
class QEventLoop;
class QTimer;

// Locks a source and destination folder pair on every lockable target that
// holds media (the file reconciler, the media cache), so those threads keep
// away from folders that are being changed. Requests go to each target's
// locker as posted events; the answers come back to one watcher per target.
//
// Used from one thread, the lock's own: tryLock and tryUnlock run a local
// event loop of that thread while they wait (user input excluded), so its
// posted events and timers keep being delivered. Time limits: negative
// waits without limit, 0 does not wait, positive is a limit in milliseconds.
// A lock that fails, by refusal or time limit, releases whatever part of it
// the targets granted, and so does a lock destroyed while held.
class MediaLock : public QObject
{
    Q_OBJECT

public:
    enum TargetFlag {
        FileReconcilerTarget = 1,
        MediaCacheTarget = 2,
    };

    enum State {
        Idle = 0,
        Locking = 1,
        Locked = 2,
        Unlocking = 3,
    };

    struct Target {
        Lockable<DualFolderLockData>* lockable = nullptr;
        QObject* object = nullptr;
    };
    // Gives the process-wide target of one flag, or an empty Target when there
    // is none (for example scanning disabled). Called on the constructing thread.
    using TargetProvider = std::function<Target()>;

    // The owners of the targets register how to find them: the folder
    // scanner for FileReconcilerTarget, the media cache for MediaCacheTarget.
    // An empty provider removes the registration. Any thread.
    static void setTargetProvider(TargetFlag flag, TargetProvider provider);

    // Targets by flags (combinable), the reconciler first; a flag without a
    // registered target is skipped.
    explicit MediaLock(int targetFlags, QObject* parent = nullptr);
    // Explicit targets; entries without a lockable, locker or object are skipped.
    explicit MediaLock(const QVector<Target>& targets, QObject* parent = nullptr);
    ~MediaLock() override;

    // Builds the lock data and calls tryLock, by default without a time limit.
    bool tryLockFolders(const QString& sourceFolder, bool sourceRecursive, bool sourceShared,
                        const QString& destinationFolder, bool destinationRecursive, bool destinationShared,
                        int timeout = -1);

    State state() const { return static_cast<State>(state_); }
    int targetCount() const;

signals:
    void locked();
    void lockFailed();
    void unlocked();
    void unlockFailed();
    void canceled();

public slots:
    // True when every target confirmed within the limit. False at once unless
    // idle; false on a refusal or the time limit, after releasing what was
    // granted (the lock is idle again).
    bool tryLock(const DualFolderLockData& d, int timeout);
    bool tryLock(const DualFolderLockData& d);
    // Starts taking the lock and returns without waiting: locked() follows,
    // or lockFailed() on a refusal or the time limit, after releasing what
    // was granted. False at once unless idle. A lock without targets is
    // locked on return, and no signal follows.
    bool beginLock(const DualFolderLockData& d, int timeout);
    // True when every target released the pair within the limit. False at
    // once unless locked; on the time limit the lock stays unlocking and
    // becomes idle when the confirmations arrive.
    bool tryUnlock(int timeout);
    bool tryUnlock();
    // Gives the folders back without waiting for the answers: the lock is
    // idle at once. Nothing unless locked.
    void releaseWithoutWaiting();
    // Present for the signal-slot interface; they do nothing.
    void lock(const DualFolderLockData& d);
    void unlock();

private:
    using Watcher = LockWatcher<DualFolderLockData>;

    struct Entry {
        Target target;
        Watcher* watcher = nullptr;
        QVector<QMetaObject::Connection> destroyedConnections;
    };

    void addTarget(const Target& target);
    void watcherLocked(Watcher* watcher);
    void watcherLockFailed(Watcher* watcher);
    void watcherUnlocked(Watcher* watcher);
    void targetDestroyed(QObject* object);
    // Re-checks completion on the lock's thread (after a target went away).
    void checkSettled();
    bool allSettled() const;
    // Marks the watcher's answer; true when it was the last one awaited, in
    // which case the state has moved from `during` to `reached`.
    bool settleWatcher(Watcher* watcher, State during, State reached);
    // Posts the lock requests; false when called off the lock's thread.
    bool postLockRequests(const DualFolderLockData& d);
    bool wait(int wantedState, int timeout);
    // Ends a lock begun without waiting, as refused or timed out.
    void failBegunLock(const QString& why);
    void endBegunLock();
    void stopWaiting();
    // Posts an unlock of every target's current ticket; nothing waits for it.
    void postReleases();
    int indexOfWaiting(Watcher* watcher) const;

    // Guards the lists and the posting of requests; targetDestroyed runs on
    // the target's thread.
    mutable QMutex mutex_;
    QVector<Entry> entries_;
    QVector<Watcher*> settledWatchers_;
    QVector<Watcher*> waitingWatchers_;
    int state_ = Idle;
    // Outcome of the current wait, set by the slots on the lock's thread.
    bool reached_ = false;
    bool refused_ = false;
    QEventLoop* waitLoop_ = nullptr;
    // Set while a lock begun without waiting is being taken.
    QTimer* begunTimer_ = nullptr;
    bool begun_ = false;
    DualFolderLockData begunData_;
};
