#pragma once

#include "ReconcileRequestEvent.h"

#include <QList>
#include <QMutex>

#include <functional>
#include <memory>

class QObject;

// The objects told about one or more reconcile requests. Requests that are
// merged, and the child requests of a folder scan, share one registry, so a
// watcher hears about all of them. Notices are only posted, never delivered
// on the poster's thread; each watcher handles them on its own thread, in
// posting order.
//
// Posting happens under the registry's mutex, and a watcher leaves the
// registry under the same mutex (and drops the notices still queued for it),
// so no notice is ever posted to a watcher that is being destroyed.
class WatcherRegistry
{
public:
    using Ptr = std::shared_ptr<WatcherRegistry>;

    // Posts a copy of the notice to every watcher.
    void post(ReconcileRequestEvent::Kind kind, int value);
    // Appends the watcher after `catchUp` has posted, under the mutex, the
    // notices that bring it up to date.
    void add(QObject* watcher, const std::function<void(QObject*)>& catchUp);
    // Removes every entry of the watcher and the notices waiting for it.
    void remove(QObject* watcher);
    int size() const;

private:
    mutable QMutex mutex_;
    QList<QObject*> watchers_;
};
