/*
 * Reduces the two folders of a file operation to the smallest set of paths to lock, or makes the
 * request that releases the locks. The folder that remains alone is held in path, with destination
 * left empty.
 */
#include "LockReconcileRequest.h"

#include "FilePathString.h"

LockReconcileRequest::Private::Private(Cause c, int p)
    : ReconcileRequest::Private(TargetLock, c, p)
{
}

QString LockReconcileRequest::Private::additionalPath() const
{
    return destination == path ? QString() : destination;
}

LockReconcileRequest::LockReconcileRequest(Private* data)
    : ReconcileRequest(data)
{
}

LockReconcileRequest::LockReconcileRequest(const QString& source, const QString& destination, bool recursive,
                                           bool canScan, int priority)
    : ReconcileRequest(new Private(CauseAdded, priority))
{
    auto* p = as<Private>();
    // Both paths in folder form first, so that the prefix tests below run
    // on whole path elements: "/p" does not contain "/pa/".
    QString src = toFolderPath(source);
    QString dst = toFolderPath(destination);
    if (!dst.isEmpty()) {
        if (src == dst) {
            // The same folder twice is one lock, recursive or not.
            dst.clear();
        } else if (recursive && !src.isEmpty()) {
            if (dst.startsWith(src)) {
                dst.clear();
            } else if (src.startsWith(dst)) {
                // Source "/p/a/" with destination "/p/" ends as path "/p/" and no destination.
                src = dst;
                dst.clear();
            }
        }
    }
    p->path = src;
    p->destination = dst;
    p->isRecursive = recursive;
    p->canScan = canScan;
    // A destination alone makes no valid lock.
    p->valid = !src.isEmpty();
}

LockReconcileRequest::LockReconcileRequest(const ReconcileRequest& request)
    : ReconcileRequest(request.as<Private>() ? request : ReconcileRequest())
{
}

LockReconcileRequest LockReconcileRequest::unlock(int priority)
{
    auto* p = new Private(CauseRemoved, priority);
    // Set directly, as a release has no path to judge it by.
    p->valid = true;
    return LockReconcileRequest(p);
}
