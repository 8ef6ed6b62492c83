#pragma once

#include "ReconcileRequest.h"

// A lock on a pair of folders (source and destination of a file operation),
// or the release of the locks. A recursive lock on a folder and a folder
// inside it becomes a lock on the outer folder alone.
class LockReconcileRequest : public ReconcileRequest
{
public:
    class Private : public ReconcileRequest::Private
    {
    public:
        Private(Cause cause, int priority);

        bool recursive() const override { return isRecursive; }
        QString additionalPath() const override;

        bool isRecursive = false;
        QString destination;
        // Whether media files under the destination may be scanned meanwhile.
        bool canScan = false;
    };

    LockReconcileRequest(const QString& source, const QString& destination, bool recursive, bool canScan,
                         int priority = kFrontPriority);

    // Another handle of a lock request; the null request for other kinds.
    explicit LockReconcileRequest(const ReconcileRequest& request);

    // The release of the locks.
    static LockReconcileRequest unlock(int priority = kFrontPriority);

    QString destination() const { return as<Private>() ? as<Private>()->destination : QString(); }
    bool canScan() const { return as<Private>() && as<Private>()->canScan; }

private:
    explicit LockReconcileRequest(Private* data);
};
