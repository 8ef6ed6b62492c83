/*
 * Turns the notices of a request into signals and keeps two counts that announceIfDone compares.
 * Construction joins the request's first registry and destruction leaves the same one; a null
 * request has no registry to join. Counts change only in event, on the watcher's own thread.
 */
#include "ReconcileRequestWatcher.h"

#include "ReconcileRequestEvent.h"

#include <QThread>

ReconcileRequestWatcher::ReconcileRequestWatcher(const ReconcileRequest& request, QObject* parent)
    : QObject(parent)
    , registry_(request.isNull() ? WatcherRegistry::Ptr() : request.firstRegistry())
{
    if (registry_)
        ReconcileRequest::addWatcher(registry_, request, this);
}

ReconcileRequestWatcher::~ReconcileRequestWatcher()
{
    if (registry_)
        ReconcileRequest::removeWatcher(registry_, this);
}

bool ReconcileRequestWatcher::event(QEvent* e)
{
    if (e->type() != ReconcileRequestEvent::eventType())
        return QObject::event(e);
    if (thread() != QThread::currentThread())
        return true;
    const auto* notice = static_cast<ReconcileRequestEvent*>(e);
    switch (notice->kind()) {
    case ReconcileRequestEvent::EventPopulating:
        emit populating();
        break;
    case ReconcileRequestEvent::EventPopulated:
        emit populated();
        break;
    case ReconcileRequestEvent::EventCanceled: {
        const bool c = notice->value() != 0;
        if (c) {
            // The count is raised before the check, so allDone can come before canceled(true).
            // Reviving the request takes this step back.
            ++done_;
            announceIfDone();
        } else {
            --done_;
        }
        emit canceled(c);
        break;
    }
    case ReconcileRequestEvent::EventSpawned:
        expected_ += notice->value();
        ++done_;
        emit spawned(notice->value());
        announceIfDone();
        break;
    case ReconcileRequestEvent::EventReset:
        emit reset();
        break;
    }
    return true;
}

void ReconcileRequestWatcher::announceIfDone()
{
    // Recursive example: a request that spawns 2 gives expected 3, done 1; two more notices of 0
    // spawned give 3 and 3.
    if (recursive_ ? expected_ == done_ : expected_ != 0)
        emit allDone();
}

void ReconcileRequestWatcher::setRecursive(bool recursive)
{
    if (recursive == recursive_)
        return;
    recursive_ = recursive;
    // Work that has already ended may send no further notice, so a newly set recursive flag is
    // checked against the counts now.
    announceIfDone();
}
