#pragma once

#include "FileEntry.h"
#include "FileScanRequest.h"
#include "ReconcileRequest.h"

#include <QList>

// A request about a folder: scan it (and, unless single, the folders found
// in it), or follow its move or removal (always with everything below it).
class FolderReconcileRequest : public ReconcileRequest
{
public:
    class Private : public ReconcileRequest::Private
    {
    public:
        Private(Cause cause, int priority);

        bool recursive() const override;
        QString additionalPath() const override;
        void populateWith(MediaItemsPool* pool) override;
        void clearPopulated() override;

        QString otherFolder;
        QList<Util::FileEntry> scannedFiles;
        FileScanRequest::SidecarEntries scannedSidecars;
        QVector<QString> scannedFolders;
        // Whether the scan read the whole folder; only then may files and
        // folders missing from it count as gone.
        bool scanComplete = false;
        QVector<QString> catalogFolders;
        bool recurse = false;
        bool hasExcludedFolders = false;
        QVector<QString> excludedFolders;
    };

    FolderReconcileRequest(Cause cause, const QString& folder, int priority = kDefaultPriority);
    // Another handle of a folder request; the null request for other kinds.
    explicit FolderReconcileRequest(const ReconcileRequest& request);

    // A scan of the folder alone.
    static FolderReconcileRequest singleFolder(const QString& folder, int priority = kDefaultPriority);
    static FolderReconcileRequest moved(const QString& from, const QString& to, int priority = kDefaultPriority);
    // The folder is gone, except for the excluded folders below it.
    static FolderReconcileRequest removed(const QString& folder, const QStringList& excluded,
                                          int priority = kDefaultPriority);

    void folderScanned(const FileScanRequest& scan);
    void catalogFoldersRetrieved(const QStringList& folders);
    // Once only: a scan request for each folder the scan found, sharing this
    // request's watchers. A single-folder request makes none.
    QList<FolderReconcileRequest> spawnChildRequests();

    const Private* folderData() const { return as<Private>(); }

private:
    explicit FolderReconcileRequest(Private* data);
};
