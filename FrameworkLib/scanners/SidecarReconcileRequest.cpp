/*
 * Turns the sidecar's path into its media file's folder and name and files the request there; the
 * folder-and-name constructor delegates to the path one, so both pass the same validity check.
 */
#include "SidecarReconcileRequest.h"

#include "BFXmpPathInfo.h"

SidecarReconcileRequest::Private::Private(Cause c, int p)
    : ReconcileRequest::Private(TargetSidecar, c, p)
{
}

SidecarReconcileRequest::SidecarReconcileRequest(Cause cause, const QString& sidecarPath, const QDateTime& time,
                                                 bool ownWrite, int priority)
    : ReconcileRequest(new Private(cause, priority))
{
    auto* p = as<Private>();
    p->sidecarPath = sidecarPath;
    p->changeTime = time;
    p->ownWrite = ownWrite;
    if (!sidecarPath.isEmpty()) {
        const FilePathString media(BFXmpPathInfo::mediaPathForSidecar(sidecarPath));
        p->path = toFolderPath(media.folder());
        p->fileName = media.fileName();
    }
    // An empty sidecar path makes the request invalid, and an invalid request adds no pending path
    // here.
    p->valid = !sidecarPath.isEmpty() && !p->path.isEmpty() && !p->fileName.isEmpty();
    if (p->valid)
        p->addPendingPath(p->path);
}

// A missing folder or name is passed on as an empty path, since joining the rest would name a
// wrong file.
SidecarReconcileRequest::SidecarReconcileRequest(Cause cause, const QString& folder, const QString& fileName,
                                                 const QDateTime& time, bool ownWrite, int priority)
    : SidecarReconcileRequest(cause, folder.isEmpty() || fileName.isEmpty() ? QString() : toFolderPath(folder) + fileName,
                              time, ownWrite, priority)
{
}
