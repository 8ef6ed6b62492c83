/*
 * Turns reports of changes on disk and demands for scans into reconcile requests for one
 * reconciler. The handlers and operations build a request with a cause and a priority and pass it
 * to submit, which drops it when the service is not enabled. Media files, sidecars and other files
 * part ways by name here, before anything is queued. Hot scanning, throttling and the like go
 * straight to the reconciler after the same check. The treadmill feeds the same reconciler through
 * a raw pointer, so it is stopped and destroyed first.
 */
#include "ScanningService.h"

#include "BFXmpPathInfo.h"
#include "FileReconcileRequest.h"
#include "FileReconcilerThread.h"
#include "FileSystemWatcher.h"
#include "FileTypes.h"
#include "FolderReconcileRequest.h"
#include "LogToConsole.h"
#include "MediaLock.h"
#include "MediaItem.h"
#include "MediaItemReconcileRequest.h"
#include "ReconcileRequestWatcher.h"
#include "Scanner.h"
#include "ScanningTreadmill.h"
#include "SharedFolderLinks.h"
#include "SidecarReconcileRequest.h"

#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <QObject>

namespace {

// Folder rescans and root-folder removal wait their turn; every other change
// goes first.
constexpr int kRescanPriority = 50;
// The lower number is served first: a file change queued at 0 overtakes folder rescans already
// waiting at 50.
constexpr int kChangePriority = 0;

// Folder locks reach the installed service's reconciler while it runs; a
// reconciler that is not running makes no passes to keep out, and would never
// answer a lock request.
MediaLock::Target runningReconciler()
{
    MediaLock::Target target;
    // Looked up on each call and not remembered, so once the service has shut down and
    // reconciler() gives null, the target comes back empty.
    FileReconcilerThread* reconciler = Scanner().reconciler();
    if (reconciler && reconciler->isRunning()) {
        target.lockable = reconciler;
        target.object = reconciler;
    }
    return target;
}

QDateTime modifiedOnDisk(const FilePathString& file)
{
    // A file that is gone from disk gives an invalid time, which stays invalid through toUTC, so
    // callers can pass the result on without checking that the file exists.
    return QFileInfo(file.toString()).lastModified().toUTC();
}

} // namespace

// Either flag leaves the reconciler null, but only `disabled` sets disabled_, which is why
// isEnabled has to test both.
ScanningService::ScanningService(bool disabled, bool reconcilerOff, const QString& appVersion)
    : ScanningService(disabled, disabled || reconcilerOff ? nullptr : std::make_unique<FileReconcilerThread>(appVersion))
{
}

// A reconciler handed to a disabled service is not taken over; it is destroyed with the parameter.
ScanningService::ScanningService(bool disabled, std::unique_ptr<FileReconcilerThread> reconciler)
    : disabled_(disabled)
    , reconciler_(disabled ? nullptr : std::move(reconciler))
{
    if (disabled_)
        return;
    // Queued calls look their argument types up by name, so the types have to be registered before
    // the first call is posted; scanMediaItems relies on this for its MediaList.
    qRegisterMetaType<MediaList>("MediaList");
    qRegisterMetaType<std::shared_ptr<Brackenfold::FileSystemWatcher>>(
        "std::shared_ptr<Brackenfold::FileSystemWatcher>");
    if (reconciler_) {
        MediaLock::setTargetProvider(MediaLock::FileReconcilerTarget, &runningReconciler);
        FileReconcilerThread* r = reconciler_.get();
        // The lambda holds a plain pointer to the reconciler, so the treadmill must not outlive
        // it; shutdown keeps that order.
        treadmill_ = std::make_unique<ScanningTreadmill>(r, [r](const ReconcileRequest& req) { r->enqueueRequest(req); });
    }
}

ScanningService::~ScanningService()
{
    // Returns at once after an explicit shutdown, which has set disabled_.
    shutdown();
}

bool ScanningService::isEnabled() const
{
    return !disabled_ && reconciler_;
}

void ScanningService::submit(const ReconcileRequest& request) const
{
    // Asks whether there is a reconciler, not whether its thread runs: changes reported before
    // start or after stop are still handed over.
    if (isEnabled())
        reconciler_->enqueueRequest(request);
}

bool ScanningService::isMediaFile(const QString& name)
{
    // Zero stands for a name that is no media file. Sidecars also need a test of their own, made
    // on the whole path.
    return fileTypeForPath(name) != 0;
}

FileReconcilerThread* ScanningService::reconciler() const
{
    return disabled_ ? nullptr : reconciler_.get();
}

// The seam.

void ScanningService::onFileAdded(const FilePathString& file)
{
    fileCreated(file);
}

void ScanningService::onFileChanged(const FilePathString& file)
{
    fileModified(file.folder(), file.fileName(), modifiedOnDisk(file));
}

// The media test comes first, so a name that counts as media is removed as a file even if its path
// would pass as a sidecar. What is neither goes to fileRemoved, which ignores it.
void ScanningService::onFileDeleted(const FilePathString& file)
{
    // A sidecar gone from disk is told as such, so its catalog record goes
    // now rather than at the folder's next rescan.
    if (!isMediaFile(file.fileName()) && BFXmpPathInfo::isSidecarPath(file))
        sidecarRemoved(file.toString());
    else
        fileRemoved(file.folder(), file.fileName());
}

void ScanningService::onFileRenamed(const FilePathString& oldFile, const FilePathString& newFile)
{
    // The time is read from the new path, since after the rename nothing is expected at the old
    // one.
    fileRenamed(oldFile.folder(), oldFile.fileName(), newFile.folder(), newFile.fileName(), modifiedOnDisk(newFile));
}

void ScanningService::onFileMovedByProgram(const FilePathString& oldFile, const FilePathString& newFile)
{
    // Differs from onFileRenamed only in the flag that ends up in the request, telling a move by
    // the program from one seen on disk.
    fileMoved(oldFile.folder(), oldFile.fileName(), newFile.folder(), newFile.fileName(), modifiedOnDisk(newFile));
}

void ScanningService::onFolderAdded(const QString& folder, bool recursive)
{
    rescanFolder(folder, recursive);
}

void ScanningService::onFolderDeleted(const QString& folder)
{
    folderRemoved(folder);
}

void ScanningService::onFolderRenamed(const QString& oldFolder, const QString& newFolder)
{
    folderMoved(oldFolder, newFolder);
}

void ScanningService::onSidecarWritten(const QString& file, const QDateTime& modified)
{
    // The last argument marks the write as the program's own; fileModified and fileCreated pass
    // false for sidecars changed on disk.
    sidecarModified(file, modified, true);
}

void ScanningService::onUnknownPathChange(const QString& path)
{
    // All that is known is that something changed at this path, so its parent folder is read
    // again, without the folders below it.
    rescanParentFolder(path);
}

// The operations.

void ScanningService::addTreadmillPath(const QString& folder)
{
    if (isEnabled() && treadmill_)
        treadmill_->addPath(FolderString(folder));
}

void ScanningService::bookmarkRemoved(const QString& folder, const QStringList& otherFolders)
{
    QStringList folders;
    // The remaining folders travel with the request, each first brought to the form toFolderPath
    // gives. folderRemoved sends an empty list instead, and at the higher priority of a change.
    for (const QString& other : otherFolders)
        folders << toFolderPath(other);
    submit(FolderReconcileRequest::removed(folder, folders, kRescanPriority));
}

ReconcileRequestWatcher* ScanningService::scanFolderWithWatcher(const QString& folder)
{
    const FolderReconcileRequest request(ReconcileRequest::CauseScan, folder, kRescanPriority);
    // Made before the request is submitted, so that the reconciler cannot finish the scan before
    // there is a watcher for it.
    auto* watcher = new ReconcileRequestWatcher(request);
    // The queued call runs only when control is back in the event loop, which leaves the caller
    // time to connect to the watcher it is given.
    if (!isEnabled()) {
        // Nobody will scan: the caller must not wait for ever.
        QMetaObject::invokeMethod(watcher, "allDone", Qt::QueuedConnection);
        return watcher;
    }
    submit(request);
    reconciler_->setHotPath(FolderString(folder));
    return watcher;
}

void ScanningService::rescanFolder(const QString& folder, bool recursive)
{
    // A folder reached through another user's link in a folder others may
    // write in is never entered: not asked for at all, so the catalog gets
    // no folder there either.
    const QString refused = SharedFolderLinks::refusedLinkOn(folder);
    if (!refused.isEmpty()) {
        LogToConsole(QStringLiteral("ScanningService: %1 is not scanned: %2").arg(folder, SharedFolderLinks::refusal(refused)));
        return;
    }
    // Both forms wait at rescan priority; the single-folder request leaves subfolders out.
    submit(recursive ? FolderReconcileRequest(ReconcileRequest::CauseScan, folder, kRescanPriority)
                     : FolderReconcileRequest::singleFolder(folder, kRescanPriority));
}

void ScanningService::rescanParentFolder(const QString& path)
{
    // For /photos/trip/a.jpg this is /photos/trip. Going through rescanFolder also applies the
    // check for refused links to the parent.
    const QString folder = QFileInfo(path).absolutePath();
    if (!folder.isEmpty())
        rescanFolder(folder, false);
}

void ScanningService::scanMediaItems(const MediaList& items)
{
    // Posted to the reconciler's event loop instead of being called here. The method is found by
    // its name at run time, so renaming internalScan breaks this without a compile error.
    if (isEnabled())
        QMetaObject::invokeMethod(reconciler_.get(), "internalScan", Qt::QueuedConnection, Q_ARG(MediaList, items));
}

void ScanningService::fileAdded(const QString& folder, const QString& fileName, const QDateTime&)
{
    // Takes any name and leaves the time unused, so the caller must have made sure that this is a
    // media file, as submitRename does.
    submit(FileReconcileRequest(ReconcileRequest::CauseAdded, toFolderPath(folder), fileName, kChangePriority));
}

void ScanningService::fileCreated(const QString& folder, const QString& fileName, const QDateTime& modified)
{
    // A media request carries no time, whereas the sidecar request below passes on the one it was
    // given.
    if (isMediaFile(fileName)) {
        submit(FileReconcileRequest(ReconcileRequest::CauseAdded, toFolderPath(folder), fileName, kChangePriority));
    } else if (BFXmpPathInfo::isSidecarPath(FilePathString(QDir(folder).filePath(fileName)))) {
        // Only sidecars: other files the watcher reports are no business of
        // the catalog.
        submit(SidecarReconcileRequest(ReconcileRequest::CauseAdded, QDir(folder).filePath(fileName), modified,
                                       false, kChangePriority));
    }
}

void ScanningService::fileCreated(const FilePathString& file)
{
    if (isMediaFile(file.fileName())) {
        submit(FileReconcileRequest(ReconcileRequest::CauseAdded, file.folder(), file.fileName(), kChangePriority,
                                    true));
    } else {
        // The disk is asked for the time only on this branch. The overload called here keeps
        // sidecars and drops everything else.
        fileCreated(file.folder(), file.fileName(), modifiedOnDisk(file));
    }
}

void ScanningService::fileModified(const QString& folder, const QString& fileName, const QDateTime& modified)
{
    if (isMediaFile(fileName)) {
        submit(FileReconcileRequest(ReconcileRequest::CauseChanged, toFolderPath(folder), fileName, kChangePriority));
    } else if (BFXmpPathInfo::isSidecarPath(FilePathString(QDir(folder).filePath(fileName)))) {
        submit(SidecarReconcileRequest(ReconcileRequest::CauseChanged, QDir(folder).filePath(fileName), modified,
                                       false, kChangePriority));
    }
}

void ScanningService::fileRemoved(const QString& folder, const QString& fileName)
{
    // Sidecars do not get through here; their removal goes by way of sidecarRemoved, as
    // onFileDeleted arranges.
    if (isMediaFile(fileName))
        submit(FileReconcileRequest::removed(toFolderPath(folder), fileName, kChangePriority));
}

void ScanningService::fileRenamed(const QString& oldFolder, const QString& oldName, const QString& newFolder,
                                  const QString& newName, const QDateTime& modified)
{
    submitRename(oldFolder, oldName, newFolder, newName, modified, false);
}

void ScanningService::fileMoved(const QString& oldFolder, const QString& oldName, const QString& newFolder,
                                const QString& newName, const QDateTime& modified)
{
    submitRename(oldFolder, oldName, newFolder, newName, modified, true);
}

void ScanningService::submitRename(const QString& oldFolder, const QString& oldName, const QString& newFolder,
                                   const QString& newName, const QDateTime& modified, bool movedByProgram)
{
    // Exact comparison: a rename that changes only the case is a rename.
    if (toFolderPath(oldFolder) == toFolderPath(newFolder) && oldName == newName)
        return;
    // With jpg a media type and tmp not, a.jpg to b.jpg is one request holding both names, a.jpg
    // to a.tmp is a removal, a.tmp to a.jpg is an addition, and a.tmp to b.tmp sends nothing.
    const bool oldMedia = isMediaFile(oldName);
    const bool newMedia = isMediaFile(newName);
    if (oldMedia && newMedia)
        submit(FileReconcileRequest(toFolderPath(oldFolder), oldName, toFolderPath(newFolder), newName, modified,
                                    movedByProgram, kChangePriority));
    else if (oldMedia)
        fileRemoved(oldFolder, oldName);
    else if (newMedia)
        fileAdded(newFolder, newName, modified);
}

void ScanningService::folderMoved(const QString& source, const QString& destination)
{
    submit(FolderReconcileRequest::moved(source, destination, kChangePriority));
}

void ScanningService::folderRemoved(const QString& folder)
{
    submit(FolderReconcileRequest::removed(folder, {}, kChangePriority));
}

void ScanningService::sidecarModified(const QString& sidecarPath, const QDateTime& modified, bool ownWrite)
{
    submit(SidecarReconcileRequest(ReconcileRequest::CauseChanged, sidecarPath, modified, ownWrite, kChangePriority));
}

void ScanningService::sidecarRemoved(const QString& sidecarPath)
{
    // There is no file left to take a time from, so the request carries an invalid one.
    submit(SidecarReconcileRequest(ReconcileRequest::CauseRemoved, sidecarPath, QDateTime(), false, kChangePriority));
}

void ScanningService::mediaItemChanged(const MediaItemPtr& item, int property)
{
    // The number is cast without a check, so it must be a value of MediaItemPropertyID. The
    // request takes a virtual item, hence the list of one.
    submit(MediaItemReconcileRequest::propertyChanged(MediaItemPropertyID(property), VirtualMediaItem(MediaList{item}),
                                                      kChangePriority));
}

void ScanningService::mediaItemAdded(const MediaItemPtr& item)
{
    submit(MediaItemReconcileRequest(ReconcileRequest::CauseAdded, VirtualMediaItem(MediaList{item}),
                                     kChangePriority));
}

void ScanningService::prioritizeScanning(const MediaList& items, PrioritizeScanningHint hint)
{
    if (isEnabled())
        reconciler_->requestHotScanning(items, hint);
}

void ScanningService::startInitialOverdrive()
{
    if (isEnabled())
        reconciler_->startInitialOverdrive();
}

void ScanningService::applyPerformanceSettings()
{
    if (!isEnabled())
        return;
    reconciler_->updateBackgroundThrottle();
    if (isEnabled())
        reconciler_->stopInitialOverdrive();
}

void ScanningService::setFileSystemWatcher(const std::shared_ptr<Brackenfold::FileSystemWatcher>& watcher)
{
    // The watcher is not kept here: when the service is not enabled it is dropped, and has to be
    // set again on another service.
    if (isEnabled())
        reconciler_->setFSWatcher(watcher);
}

void ScanningService::start()
{
    if (!isEnabled())
        return;
    // The reconciler is started before the treadmill, whose ticks bring it work.
    reconciler_->start();
    if (treadmill_)
        treadmill_->start();
}

void ScanningService::stop()
{
    if (disabled_)
        return;
    // The source of periodic requests is stopped before the reconciler is told to quit. Both
    // objects are kept, so start can run them again.
    if (treadmill_)
        treadmill_->stop();
    // Only asks the thread to end and does not wait for it; joining is left to shutdown.
    if (reconciler_ && reconciler_->isRunning())
        reconciler_->quit();
}

void ScanningService::shutdown()
{
    if (disabled_)
        return;
    // Has to go before the reconciler, because its submit function points to it.
    treadmill_.reset();
    if (reconciler_) {
        reconciler_->quit();
        // The reconciler's destructor waits a bounded time and logs a thread
        // that does not end.
        reconciler_.reset();
    }
    // Makes this final: isEnabled stays false, start does nothing, and a second shutdown returns
    // at the top.
    disabled_ = true;
}

bool ScanningService::isRunning() const
{
    return isEnabled() && reconciler_->isRunning();
}

QString ScanningService::stateName()
{
    return QStringLiteral("Scanner");
}

QString ScanningService::stateText() const
{
    // Also covers a null reconciler, so the line below may use it freely.
    if (!isRunning())
        return QObject::tr("Stopped");
    return reconciler_->isIdle() ? QObject::tr("Idle") : QObject::tr("Scanning");
}

QStringList ScanningService::stateDetails() const
{
    if (!isRunning())
        return {};
    QStringList lines{QStringLiteral("WTS: %1").arg(treadmill_ ? treadmill_->statusText() : QString())};
    lines += reconciler_->statusLines();
    return lines;
}
