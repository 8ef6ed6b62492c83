/*
 * Fans reconcile notices out to watchers through Qt's event queue, with one mutex ordering posts
 * against joins and departures.
 */
#include "WatcherRegistry.h"

#include <QCoreApplication>
#include <QMutexLocker>

void WatcherRegistry::post(ReconcileRequestEvent::Kind kind, int value)
{
    QMutexLocker lock(&mutex_);
    // A fresh event for each watcher, because the event queue owns and deletes what is posted.
    for (QObject* watcher : qAsConst(watchers_))
        QCoreApplication::postEvent(watcher, new ReconcileRequestEvent(kind, value), Qt::NormalEventPriority);
}

void WatcherRegistry::add(QObject* watcher, const std::function<void(QObject*)>& catchUp)
{
    if (!watcher)
        return;
    QMutexLocker lock(&mutex_);
    // Runs with the non-recursive mutex held, so catchUp must not call back into this registry.
    if (catchUp)
        catchUp(watcher);
    watchers_.append(watcher);
}

void WatcherRegistry::remove(QObject* watcher)
{
    QMutexLocker lock(&mutex_);
    watchers_.removeAll(watcher);
    QCoreApplication::removePostedEvents(watcher, ReconcileRequestEvent::eventType());
}

int WatcherRegistry::size() const
{
    QMutexLocker lock(&mutex_);
    return watchers_.size();
}
