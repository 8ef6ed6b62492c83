#pragma once

#include "FileEntry.h"
#include "ReconcileRequest.h"

#include <QDateTime>

// A request about one media file: added, changed, removed, or moved to a new
// folder or name.
class FileReconcileRequest : public ReconcileRequest
{
public:
    class Private : public ReconcileRequest::Private
    {
    public:
        Private(Cause cause, int priority);

        QString additionalPath() const override;

        QString fileName;
        QString otherFolder;
        QString otherFileName;
        QDateTime changeTime;
        bool movedByProgram = false;
        bool watcherAdded = false;
        Util::FileEntry fileEntry;
    };

    // An added or changed file (other causes make an invalid request);
    // `watcherAdded` marks a file the folder watcher reported as new.
    FileReconcileRequest(Cause cause, const QString& folder, const QString& fileName,
                         int priority = kDefaultPriority, bool watcherAdded = false);
    // A file moved or renamed, `time` being the new file's modification time.
    FileReconcileRequest(const QString& folder, const QString& fileName, const QString& newFolder,
                         const QString& newFileName, const QDateTime& time, bool movedByProgram,
                         int priority = kDefaultPriority);

    static FileReconcileRequest removed(const QString& folder, const QString& fileName,
                                        int priority = kDefaultPriority);

private:
    explicit FileReconcileRequest(Private* data);
};
