#pragma once

#include "ReconcileRequest.h"

#include <QDateTime>

// A request about a sidecar that appeared, changed or went away. The request
// is filed under the sidecar's media file; a sidecar whose media file cannot
// be found is filed under its own path.
class SidecarReconcileRequest : public ReconcileRequest
{
public:
    class Private : public ReconcileRequest::Private
    {
    public:
        Private(Cause cause, int priority);

        QString fileName;
        QString sidecarPath;
        // The program wrote this sidecar itself.
        bool ownWrite = false;
        QDateTime changeTime;
    };

    SidecarReconcileRequest(Cause cause, const QString& sidecarPath, const QDateTime& time, bool ownWrite,
                            int priority = kDefaultPriority);
    // The sidecar given by its folder and file name.
    SidecarReconcileRequest(Cause cause, const QString& folder, const QString& fileName, const QDateTime& time,
                            bool ownWrite, int priority = kDefaultPriority);
};
