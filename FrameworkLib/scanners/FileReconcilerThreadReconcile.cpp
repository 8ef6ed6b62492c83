// Reconciling removed and moved folders, files, sidecars, media items and
// locks.
#include "FileReconcilerThread.h"

#include "BFXmpPathInfo.h"
#include "FileTypes.h"
#include "LogToConsole.h"
#include "MediaFileScannerQueue.h"
#include "MediaItemsPool.h"
#include "PathEvidence.h"
#include "PlatformHelpers.h"
#include "SharedFolderLinks.h"

#include <QFileInfo>

namespace {

// Brings the catalog into line with what was reported about folders, files, sidecars and media
// items. The file, sidecar and media item methods ask the pool through lookUp what it holds, then
// switch on the cause; the outcome is a change to the pool, a scan queued with enqueueFileScan, or
// a follow-up request. Where the pool or a folder is not loaded, retryLater decides whether the
// same request is queued again, and no reconciled signal goes out for that round.
qint64 seconds(const QDateTime& time)
{
    // An invalid time becomes -1, so two unset times compare as equal. Whole seconds make
    // 10:00:05.200 and 10:00:05.900 the same time.
    return time.isValid() ? time.toSecsSinceEpoch() : -1;
}

// The file's modification time: the one the report carried, else the one on
// disk now.
QDateTime changeTimeOr(const QDateTime& reported, const QString& path)
{
    return reported.isValid() ? reported : QFileInfo(path).lastModified();
}

constexpr int kValidityUnreadable = 4;

// A link in a photograph's place: a folder scan lists no links, and the
// photograph is never read through one.
bool holdsLink(const FilePathString& path)
{
    return QFileInfo(path.toString()).isSymLink();
}

// A new entry a folder scan would not list (a link, a hidden or special
// file) is left out; a link is named.
void leaveOut(const FilePathString& path)
{
    if (holdsLink(path))
        LogToConsole(QStringLiteral("FileReconcilerThread::reconcileFile - %1 is left out: it is a link, and a folder "
                                    "scan lists none")
                         .arg(path.toString()));
}

} // namespace

// Has three outcomes that callers must tell apart. With notLoaded set, nothing is known yet; with
// it clear, an empty file name in the result means the pool has no such file, and anything else is
// its record.
MediaFile FileReconcilerThread::lookUp(const QString& folder, const QString& fileName, bool* notLoaded) const
{
    const auto shared = poolPrivate();
    if (!shared) {
        *notLoaded = true;
        return MediaFile();
    }
    bool missing = false;
    const MediaFile file = shared->mediaFile(FilePathString(toFolderPath(folder), fileName), missing);
    *notLoaded = missing;
    return file;
}

// Settles a folder request by cause. The scan case hands over to reconcileScannedFolder, which
// sends its own reconciled signal; the removed and moved cases change the pool first and then
// cancel requests queued for the old path. Other causes end without a signal.
void FileReconcilerThread::reconcileFolder(FolderReconcileRequest req)
{
    const auto* d = req.folderData();
    if (!d)
        return;
    const auto shared = poolPrivate();
    switch (req.cause()) {
    case ReconcileRequest::CauseScan:
        reconcileScannedFolder(req);
        return;
    case ReconcileRequest::CauseRemoved: {
        // A folder that is still there, or whose parent cannot be seen (a
        // volume that went away), keeps its items.
        if (!PathEvidence::folderIsGone(req.path())) {
            LogToConsole(QStringLiteral("FileReconcilerThread::reconcileFolder: %1 was reported removed but is not "
                                        "known to be gone; its items are kept")
                             .arg(req.path()));
            emit reconciled(req);
            return;
        }
        if (!shared) {
            // When retryLater declines, the request ends here, neither queued nor signalled.
            if (retryLater(req, QStringLiteral("no media items pool")))
                enqueueRequest(req);
            return;
        }
        QStringList excluded;
        for (const QString& folder : d->excludedFolders)
            excluded << folder;
        shared->delFolder(req.path(), excluded, d->hasExcludedFolders);
        // Requests waiting for the removed folder are cancelled, with the excluded folders passed
        // as exceptions. During a stop, or for an empty path, the queue is left as it is.
        if (!stopping() && !req.path().isEmpty()) {
            FolderStringList kept;
            for (const QString& folder : d->excludedFolders)
                kept << FolderString(folder);
            cancelAllRequestsForPath(FolderString(req.path()), kept);
        }
        emit reconciled(req);
        return;
    }
    case ReconcileRequest::CauseMoved:
        if (!shared) {
            if (retryLater(req, QStringLiteral("no media items pool")))
                enqueueRequest(req);
            return;
        }
        shared->moveFolder(req.path(), d->otherFolder);
        if (!stopping() && !req.path().isEmpty())
            cancelAllRequestsForPath(FolderString(req.path()), {});
        emit reconciled(req);
        return;
    default:
        return;
    }
}

// Weighs two sources: the pool tells whether the file is known, the disk whether it is there, gone
// or a link. Both retries for a folder that is not loaded come before anything is changed, so the
// repeated request starts afresh.
void FileReconcilerThread::reconcileFile(const ReconcileRequest& req)
{
    const auto* d = req.as<FileReconcileRequest::Private>();
    if (!d)
        return;
    if (fileTypeForPath(d->fileName) == 0) {
        LogToConsole(QStringLiteral("FileReconcilerThread::reconcileFile - Reconcile request targets an unsupported "
                                    "file type - path: %1 file name: %2 reason: %3")
                         .arg(req.path(), d->fileName)
                         .arg(int(req.cause())));
        return;
    }
    bool notLoaded = false;
    const MediaFile known = lookUp(req.path(), d->fileName, &notLoaded);
    if (notLoaded) {
        LogToConsole(QStringLiteral("FileReconcilerThread::reconcileFile - Error: Failed to retrieve file %1 from "
                                    "folder %2. Folder is not loaded.")
                         .arg(d->fileName, req.path()));
        if (retryLater(req, QStringLiteral("its folder is not loaded")))
            enqueueRequest(req);
        return;
    }
    const auto shared = poolPrivate();
    const FilePathString oldPath(toFolderPath(req.path()), d->fileName);
    const bool hasOld = !known.path().fileName().isEmpty();

    // A known photograph whose name now holds a link keeps its item as it
    // was, unread, as the folder's scan keeps it: that scan lists no links,
    // and a link (the user's own, as deduplicating tools make) is no sign
    // the photograph is gone. Another user's link in a shared folder is
    // named as such.
    const auto keepUnread = [&](const MediaFile& item) {
        // False sends the caller on to its normal handling; true means the file has been dealt
        // with here. The call has side effects, so the cases below make it only for a record the
        // pool holds.
        if (!holdsLink(item.path()))
            return false;
        const QString path = item.path().toString();
        LogToConsole(SharedFolderLinks::mayFollow(path)
                         ? QStringLiteral("FileReconcilerThread::reconcileFile - %1 is now a link; its item is kept "
                                          "as it was, unread, as a folder scan keeps it")
                               .arg(path)
                         : QStringLiteral("FileReconcilerThread::reconcileFile - its item is kept as it was, unread: %1")
                               .arg(SharedFolderLinks::refusal(path)));
        // A scan queued before the link appeared would otherwise still be waiting to read through
        // it.
        dropScan(item.path());
        return true;
    };
    switch (req.cause()) {
    case ReconcileRequest::CauseAdded:
        // An unknown file gets a Fill scan, which also adds its item. For a known one the time
        // decides: recorded 12:00:00 against 12:00:00.400 does nothing, against 12:00:07 it queues
        // a CauseChanged request, which leads to a content scan.
        if (!hasOld) {
            // watcherAdded turns on size tracking, so a file still being copied in waits until its
            // size has settled.
            if (isListedFileEntry(oldPath.toString()))
                enqueueFileScan(MediaFile(oldPath), MediaFileScanRequest::Fill, d->watcherAdded);
            else
                leaveOut(oldPath);
        } else if (!keepUnread(known) && seconds(known.lastModified()) !=
                   seconds(changeTimeOr(d->changeTime, oldPath.toString()))) {
            enqueueRequest(FileReconcileRequest(ReconcileRequest::CauseChanged, req.path(), d->fileName));
        }
        break;
    case ReconcileRequest::CauseRemoved:
        if (hasOld) {
            // The report alone does not delete an item; the disk has to show the file gone.
            if (PathEvidence::fileIsGone(oldPath.toString())) {
                shared->delMediaItem(known);
                dropScan(oldPath);
            } else if (!keepUnread(known)) {
                // Saved through a temporary file, or back again: read it anew.
                enqueueFileScan(known, MediaFileScanRequest::ContentChanged, false);
            }
        }
        break;
    case ReconcileRequest::CauseChanged:
        // A known file that is now a link stops here, because the second branch needs an unknown
        // one. A change reported for a file the pool does not have is treated as an addition.
        if (hasOld && !keepUnread(known))
            enqueueFileScan(known, MediaFileScanRequest::ContentChanged, false);
        else if (!hasOld && isListedFileEntry(oldPath.toString()))
            enqueueFileScan(MediaFile(oldPath), MediaFileScanRequest::Fill, false);
        break;
    // Four combinations: with neither name known, the new file is filled in; with only the old
    // known, its item is moved; with both known, the old item goes if its file is gone and the new
    // one is read again; with only the new known, nothing is left to do.
    case ReconcileRequest::CauseMoved: {
        const MediaFile target = lookUp(d->otherFolder, d->otherFileName, &notLoaded);
        if (notLoaded) {
            LogToConsole(QStringLiteral("FileReconcilerThread::reconcileFile - Error moving: Failed to retrieve file "
                                        "%1 from folder %2. Folder is not loaded.")
                             .arg(d->otherFileName, d->otherFolder));
            if (retryLater(req, QStringLiteral("its new folder is not loaded")))
                enqueueRequest(req);
            return;
        }
        const FilePathString newPath(toFolderPath(d->otherFolder), d->otherFileName);
        const bool hasNew = !target.path().fileName().isEmpty();
        if (!hasOld && !hasNew) {
            if (isListedFileEntry(newPath.toString()))
                enqueueFileScan(MediaFile(newPath), MediaFileScanRequest::Fill, false);
            else
                leaveOut(newPath);
        } else if (hasOld && !hasNew) {
            // Also a rename that changes only the letter case: two names, two
            // files, as the file system sees them.
            MediaFile moved = known;
            // The copy carries what is known about the file to the new path, so the move itself
            // queues no read. The time is replaced only when the report brought one.
            moved.setPath(newPath);
            if (d->changeTime.isValid())
                moved.setLastModified(d->changeTime);
            if (!d->movedByProgram)
                moveSidecar(oldPath.toString(), newPath.toString());
            shared->moveMediaItem(known, moved);
            dropScan(oldPath);
        } else if (hasOld && hasNew) {
            // Moved onto a file the catalog knows: the old place is gone and
            // the file now at the new place is read again, so its item does
            // not keep the data of the file it replaced.
            if (PathEvidence::fileIsGone(oldPath.toString())) {
                shared->delMediaItem(known);
                dropScan(oldPath);
            }
            if (!keepUnread(target))
                enqueueFileScan(target, MediaFileScanRequest::ContentChanged, false);
        }
        break;
    }
    default:
        break;
    }
    emit reconciled(req);
}

// Works on the image the sidecar belongs to: fileName names the image, sidecarPath the sidecar.
// The sidecar's content is not read here; a SidecarChanged scan of the image is queued for that.
void FileReconcilerThread::reconcileSidecar(const ReconcileRequest& req)
{
    const auto* d = req.as<SidecarReconcileRequest::Private>();
    if (!d)
        return;
    bool notLoaded = false;
    const MediaFile known = lookUp(req.path(), d->fileName, &notLoaded);
    if (notLoaded) {
        LogToConsole(QStringLiteral("FileReconcilerThread::reconcileSidecar - Error: Failed to retrieve file %1 from "
                                    "folder %2. Folder is not loaded.")
                         .arg(d->fileName, req.path()));
        if (retryLater(req, QStringLiteral("its folder is not loaded")))
            enqueueRequest(req);
        return;
    }
    const bool has = !known.path().fileName().isEmpty();
    const QDateTime changeTime = changeTimeOr(d->changeTime, d->sidecarPath);
    // An image with no recorded sidecar time counts as -1, so a newly found sidecar differs, while
    // a repeated report of the same second is recognised and skipped.
    const bool timeDiffers = seconds(known.sidecarLastModified()) != seconds(changeTime);
    switch (req.cause()) {
    case ReconcileRequest::CauseAdded:
        if (!has)
            LogToConsole(QStringLiteral("Trying to reconcile an added sidecar but the corresponding image doesn't "
                                        "exist in the pool. Sidecar: %1 Path: %2 FileName: %3. Ignoring.")
                             .arg(d->sidecarPath, req.path(), d->fileName));
        else if (timeDiffers)
            enqueueFileScan(known, MediaFileScanRequest::SidecarChanged, false);
        break;
    case ReconcileRequest::CauseRemoved:
        // The time test is not used: the sidecar's disappearance alone calls for a new read.
        if (has)
            enqueueFileScan(known, MediaFileScanRequest::SidecarChanged, false);
        break;
    case ReconcileRequest::CauseMoved:
        LogToConsole(QStringLiteral("ReconcileRequest::reconcileSidecar. Cause not supported. Ignored. Sidecar : %1 "
                                    "Cause: %2 Ignored")
                         .arg(d->sidecarPath, QStringLiteral("Moved")));
        break;
    case ReconcileRequest::CauseChanged:
        if (has && timeDiffers) {
            // With ownWrite set, the pool is just given the new sidecar time and no scan is
            // queued. An item without a hash, which a folder scan treats as not read yet, is left
            // alone.
            if (!d->ownWrite)
                enqueueFileScan(known, MediaFileScanRequest::SidecarChanged, false);
            else if (!known.hash().isNull())
                poolPrivate()->updateSidecarFile(known, changeTime);
        }
        break;
    default:
        break;
    }
    emit reconciled(req);
}

void FileReconcilerThread::reconcileMediaItem(const ReconcileRequest& req)
{
    const auto* d = req.as<MediaItemReconcileRequest::Private>();
    if (!d)
        return;
    const MediaFile& itemFile = d->mediaItem.item()->mediaFile();
    bool notLoaded = false;
    const MediaFile known = lookUp(req.path(), itemFile.path().fileName(), &notLoaded);
    const auto shared = poolPrivate();
    if (notLoaded) {
        if (shared)
            shared->dumpPool();
        LogToConsole(QStringLiteral("FileReconcilerThread::reconcileMediaItem - Error: Failed to retrieve file %1 "
                                    "from folder %2. Folder is not loaded.")
                         .arg(itemFile.path().fileName(), req.path()));
        if (retryLater(req, QStringLiteral("its folder is not loaded")))
            enqueueRequest(req);
        return;
    }
    const bool has = !known.path().fileName().isEmpty();
    switch (req.cause()) {
    case ReconcileRequest::CauseScan: {
        bool loading = false;
        const MediaFilesByPath sameHash = shared->mediaFilesByHashAndPath(itemFile.hash(), &loading);
        // An unfinished list could hide the file this one was moved from, so matching waits until
        // the files with this hash are loaded.
        if (loading) {
            LogToConsole(QStringLiteral("FileReconcilerThread::reconcileMediaItem - Error: Failed to retrieve "
                                        "same-hash files for hash: %1 file %2.")
                             .arg(itemFile.hash().toString(), itemFile.path().toString()));
            if (retryLater(req, QStringLiteral("its same-hash files are not loaded")))
                enqueueRequest(req);
            return;
        }
        resolveSameHashFiles(d->mediaItem, sameHash);
        break;
    }
    case ReconcileRequest::CauseAdded:
        if (!has) {
            shared->addMediaItems(req.path(), MediaFileList{itemFile});
            shared->fillMediaItem(d->mediaItem);
        } else {
            shared->updateMediaItem(known, d->mediaItem, true);
        }
        break;
    case ReconcileRequest::CauseChanged:
        // A change to an item the pool does not hold is dropped rather than turned into an
        // addition, though the request still counts as settled.
        if (!has)
            break;
        if (d->changeKind == MediaItemReconcileRequest::ChangeWithMediaFile ||
            d->changeKind == MediaItemReconcileRequest::ChangeWithoutMediaFile) {
            shared->updateMediaItem(known, d->mediaItem, true);
        } else if (d->changeKind == MediaItemReconcileRequest::ChangeProperty) {
            const bool validity = d->propertyId == MPR_FileValidity;
            // An unreadable validity is stored only when the file is absent. With the value 4 and
            // the file on disk, all three tests fail and the property stays as it was; with no
            // file there, or with another value, it is written.
            if (!validity || itemFile.validity() != kValidityUnreadable ||
                !QFileInfo::exists(itemFile.path().toString()))
                shared->updateMediaItemProperty(d->mediaItem.item(), d->propertyId);
        }
        break;
    default:
        break;
    }
    emit reconciled(req);
}

// Tells resolveSameHashFiles whether the pool still holds this content at the file's own path. A
// null hash is turned away first, since a lookup that finds nothing could otherwise match on two
// null hashes.
bool FileReconcilerThread::folderHoldsHash(const MediaFile& file) const
{
    if (file.path().fileName().isEmpty() || file.hash().isNull() || !poolPrivate())
        return false;
    bool notLoaded = false;
    const MediaFile held = lookUp(file.path().folder(), file.path().fileName(), &notLoaded);
    // A folder that is not loaded counts as not holding the file, so false does not prove its
    // absence.
    return !notLoaded && held.hash() == file.hash();
}
