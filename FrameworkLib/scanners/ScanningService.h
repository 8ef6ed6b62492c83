#pragma once

#include "FilePathString.h"
#include "IScannerService.h"
#include "MediaList.h"
#include "PrioritizeScanningHint.h"
#include "ReconcileRequest.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>

class FileReconcilerThread;
class ReconcileRequestWatcher;
class ScanningTreadmill;
namespace Brackenfold {
class FileSystemWatcher;
}

// The one entry through which the program tells the reconciler about changes
// on disk, and through which background scanning is started, stopped and
// described. Owns the reconciler thread and the treadmill. Installed once
// with Scanner::installService; Scanner handles reach it from any thread.
//
// Every change becomes one reconcile request, handed to the reconciler when
// the service is enabled (not disabled, with a reconciler) and dropped
// otherwise. Names compare as the file system does: a rename that changes
// only the case of a name is a rename.
class ScanningService : public IScannerService
{
public:
    // `disabled`: a launch that must never scan (not standalone). Without
    // `reconcilerOff` the service makes the reconciler with the program's
    // version, and the treadmill on it.
    ScanningService(bool disabled, bool reconcilerOff, const QString& appVersion);
    // Over a reconciler made elsewhere (null: reconciling is off).
    ScanningService(bool disabled, std::unique_ptr<FileReconcilerThread> reconciler);
    ~ScanningService() override;

    // The seam of Scanner handles.
    void onFileAdded(const FilePathString& file) override;
    void onFileChanged(const FilePathString& file) override;
    void onFileDeleted(const FilePathString& file) override;
    void onFileRenamed(const FilePathString& oldFile, const FilePathString& newFile) override;
    void onFileMovedByProgram(const FilePathString& oldFile, const FilePathString& newFile) override;
    void onFolderAdded(const QString& folder, bool recursive) override;
    void onFolderDeleted(const QString& folder) override;
    void onFolderRenamed(const QString& oldFolder, const QString& newFolder) override;
    void onSidecarWritten(const QString& file, const QDateTime& modified) override;
    void onUnknownPathChange(const QString& path) override;
    FileReconcilerThread* reconciler() const override;

    bool isEnabled() const;
    ScanningTreadmill* treadmill() const { return treadmill_.get(); }

    void addTreadmillPath(const QString& folder);
    void bookmarkRemoved(const QString& folder, const QStringList& otherFolders) override;
    void addPath(const QString& folder) override { addTreadmillPath(folder); }
    // A recursive rescan with a watcher the caller owns. A service that
    // cannot scan answers a watcher that reports allDone at once.
    ReconcileRequestWatcher* scanFolderWithWatcher(const QString& folder);
    void rescanFolder(const QString& folder, bool recursive);
    void rescanParentFolder(const QString& path);
    void scanMediaItems(const MediaList& items);
    void fileAdded(const QString& folder, const QString& fileName, const QDateTime& modified);
    void fileCreated(const QString& folder, const QString& fileName, const QDateTime& modified);
    void fileCreated(const FilePathString& file);
    void fileModified(const QString& folder, const QString& fileName, const QDateTime& modified);
    void fileRemoved(const QString& folder, const QString& fileName);
    void fileRenamed(const QString& oldFolder, const QString& oldName, const QString& newFolder,
                     const QString& newName, const QDateTime& modified);
    // A move the program made, its sidecar carried already.
    void fileMoved(const QString& oldFolder, const QString& oldName, const QString& newFolder,
                   const QString& newName, const QDateTime& modified);
    void folderMoved(const QString& source, const QString& destination);
    void folderRemoved(const QString& folder);
    void sidecarModified(const QString& sidecarPath, const QDateTime& modified, bool ownWrite);
    void sidecarRemoved(const QString& sidecarPath);
    void mediaItemChanged(const MediaItemPtr& item, int property);
    void mediaItemAdded(const MediaItemPtr& item);
    void prioritizeScanning(const MediaList& items, PrioritizeScanningHint hint);
    void startInitialOverdrive() override;
    void applyPerformanceSettings() override;
    void setFileSystemWatcher(const std::shared_ptr<Brackenfold::FileSystemWatcher>& watcher);

    void start() override;
    void stop() override;
    // Deletes the treadmill, stops and joins the reconciler, and disables
    // the service; once only.
    void shutdown() override;
    bool isRunning() const override;
    static QString stateName();
    QString stateText() const override;
    QStringList stateDetails() const override;

private:
    void submit(const ReconcileRequest& request) const;
    void submitRename(const QString& oldFolder, const QString& oldName, const QString& newFolder,
                      const QString& newName, const QDateTime& modified, bool movedByProgram);
    static bool isMediaFile(const QString& name);

    bool disabled_;
    std::unique_ptr<FileReconcilerThread> reconciler_;
    std::unique_ptr<ScanningTreadmill> treadmill_;
};
