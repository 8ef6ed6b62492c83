/*
 * Builds the requests that report one file as added, changed, moved or removed. Except where ready
 * data is just wrapped, folders go through toFolderPath first, valid is derived from the results,
 * and pending paths are added only for a valid request.
 */
#include "FileReconcileRequest.h"

#include "FilePathString.h"

FileReconcileRequest::Private::Private(Cause c, int p)
    : ReconcileRequest::Private(TargetFile, c, p)
{
}

// A rename inside one folder has equal paths and yields an empty string, so the folder is not
// named twice.
QString FileReconcileRequest::Private::additionalPath() const
{
    return otherFolder == path ? QString() : otherFolder;
}

FileReconcileRequest::FileReconcileRequest(Private* data)
    : ReconcileRequest(data)
{
}

FileReconcileRequest::FileReconcileRequest(Cause cause, const QString& folder, const QString& fileName,
                                           int priority, bool watcherAdded)
    : ReconcileRequest(new Private(cause, priority))
{
    auto* p = as<Private>();
    p->path = toFolderPath(folder);
    p->fileName = fileName;
    p->watcherAdded = watcherAdded;
    // Moves and removals stay invalid here: a move needs the destination that the other
    // constructor takes, and removed() builds its own data.
    p->valid = (cause == CauseAdded || cause == CauseChanged) && !p->path.isEmpty() && !fileName.isEmpty();
    if (p->valid)
        p->addPendingPath(p->path);
}

FileReconcileRequest::FileReconcileRequest(const QString& folder, const QString& fileName, const QString& newFolder,
                                           const QString& newFileName, const QDateTime& time, bool movedByProgram,
                                           int priority)
    : ReconcileRequest(new Private(CauseMoved, priority))
{
    auto* p = as<Private>();
    p->path = toFolderPath(folder);
    p->fileName = fileName;
    p->otherFolder = toFolderPath(newFolder);
    p->otherFileName = newFileName;
    p->changeTime = time;
    p->movedByProgram = movedByProgram;
    p->valid = !p->path.isEmpty() && !fileName.isEmpty() && !p->otherFolder.isEmpty() && !newFileName.isEmpty();
    if (p->valid) {
        p->addPendingPath(p->path);
        // Relies on otherFolder being set above.
        p->addPendingPath(p->additionalPath());
    }
}

FileReconcileRequest FileReconcileRequest::removed(const QString& folder, const QString& fileName, int priority)
{
    // The cause goes straight into the data, because the constructor taking a cause would leave
    // CauseRemoved invalid.
    auto* p = new Private(CauseRemoved, priority);
    p->path = toFolderPath(folder);
    p->fileName = fileName;
    p->valid = !p->path.isEmpty() && !fileName.isEmpty();
    if (p->valid)
        p->addPendingPath(p->path);
    return FileReconcileRequest(p);
}
