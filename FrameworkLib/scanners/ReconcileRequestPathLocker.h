#pragma once

#include "ReconcileRequest.h"

#include <QHash>
#include <QSet>
#include <QString>

class QDebug;

// Which reconcile request holds which folder, so the reconciler never works
// on a folder (or a folder tree, for a recursive lock) that another request
// is still populating or changing. Folders are in the form of toFolderPath
// and compare exactly; "lies under" compares whole path segments.
//
// Not thread-safe: used from the reconciler's thread only. Nothing blocks.
class ReconcileRequestPathLocker
{
public:
    // Stores the request under the path, replacing an earlier entry of that
    // path. Callers that must not take another request's lock use tryLock.
    bool lock(const QString& path, bool recursive, const ReconcileRequest& request);
    // Removes and returns the entry of exactly that path; null when none.
    ReconcileRequest take(const QString& path, bool recursive);
    // Non-recursive: is this folder locked? Recursive: is anything in the
    // tree under this folder, or the folder itself, locked?
    bool isLocked(const QString& path, bool recursive) const;
    // Locks the request's path and its additional path when neither is
    // locked; false and no change otherwise.
    bool tryLock(const ReconcileRequest& request);
    // Releases the request's entries: only entries this request holds are
    // removed. False when its path (or additional path) was not held by it.
    bool unlock(const ReconcileRequest& request);
    // Releases every request that holds the path, a recursive lock above it,
    // and with `recursive` every lock inside the tree; returns them.
    QSet<ReconcileRequest> unlockPath(const QString& path, bool recursive);
    QSet<ReconcileRequest> unlockAll();
    // The holder of the path: an exact plain lock, else an exact recursive
    // lock, else (unless exactOnly) a recursive lock above it.
    ReconcileRequest lockingRequest(const QString& path, bool exactOnly) const;

    bool isEmpty() const { return locks_.isEmpty() && recursiveLocks_.isEmpty(); }

private:
    QHash<QString, ReconcileRequest>& table(bool recursive) { return recursive ? recursiveLocks_ : locks_; }
    bool release(const QString& path, bool recursive, const ReconcileRequest& request);

    QHash<QString, ReconcileRequest> locks_;
    QHash<QString, ReconcileRequest> recursiveLocks_;

    friend QDebug operator<<(QDebug stream, const ReconcileRequestPathLocker& locker);
};

QDebug operator<<(QDebug stream, const ReconcileRequestPathLocker& locker);
