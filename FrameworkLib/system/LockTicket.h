#pragma once

#include <QCoreApplication>
#include <QList>
#include <QMutex>
#include <QObject>

#include <memory>

#include "LockEvent.h"

// One lock request for one target, shared by the requesting watcher, the
// events in flight and the target's locker; it goes with its last reference.
// `status` and `watchers` change only under `mutex`.
template <class LockData>
struct LockTicket {
    enum Status {
        New = 0,
        Requested = 1,
        Locked = 2,
        LockFailed = 4,
        UnlockRequested = 8,
        Unlocked = 16,
        UnlockFailed = 32,
    };

    bool placeholder = false;
    LockData data;
    // Request option; 0 (the only one in use) refuses conflicting requests.
    int option = 0;

    QMutex mutex;
    int status = New;
    QList<QObject*> watchers;

    // Posts one LockEvent of `kind` to every watcher. The caller holds `mutex`,
    // which keeps a detaching watcher alive until the posting is over.
    void postToWatchers(LockEventBase::Kind kind)
    {
        for (QObject* watcher : qAsConst(watchers))
            QCoreApplication::postEvent(watcher, new LockEvent<LockData>(kind), Qt::NormalEventPriority);
    }
};

template <class LockData>
using LockTicketPtr = std::shared_ptr<LockTicket<LockData>>;
