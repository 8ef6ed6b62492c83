// Reconciling a scanned folder against the catalog, matching a freshly
// scanned item against catalog files of the same content, and carrying a
// sidecar along with a moved file.
#include "FileReconcilerThread.h"

#include "BFXmpPathInfo.h"
#include "FileTypes.h"
#include "LogToConsole.h"
#include "MediaFileScannerQueue.h"
#include "MediaItemsPool.h"
#include "PathEvidence.h"
#include "SidecarFileOperations.h"
#include "StringUtils.h"

#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <algorithm>

namespace {

using Entries = QList<Util::FileEntry>;

int compareKeys(const FilePathString& a, const FilePathString& b)
{
    return FileScanRequest::compareListed(a, b);
}

// The file scanner lists in this order already: then checking it is all.
void sortEntries(Entries& entries)
{
    FileScanRequest::sortListed(entries);
}

// The index of the entry of exactly that path, -1 when there is none.
int findEntry(const Entries& entries, const FilePathString& path)
{
    auto it = std::lower_bound(entries.begin(), entries.end(), path,
                               [](const Util::FileEntry& e, const FilePathString& p) { return compareKeys(e.path, p) < 0; });
    if (it == entries.end() || compareKeys(it->path, path) != 0)
        return -1;
    return int(it - entries.begin());
}

qint64 seconds(const QDateTime& time)
{
    return time.isValid() ? time.toSecsSinceEpoch() : -1;
}

constexpr int kValidityUnreadable = 4;
constexpr int kValidityOldScanner = 2;

// The first candidate sidecar of the file that the listing holds; consumes
// it. Null time when there is none.
// The base names of the listing's raw and HEIF files: a base-name sidecar
// beside one of them is the raw's, not a JPEG's of that name.
QSet<QString> rawBaseNames(const Entries& files)
{
    QSet<QString> names;
    for (const Util::FileEntry& entry : files) {
        if (BFXmpPathInfo::isRawOrHeifType(fileTypeForPath(entry.path.fileName())))
            names.insert(entry.path.baseName());
    }
    return names;
}

QDateTime takeSidecar(const FilePathString& media, FileScanRequest::SidecarEntries& sidecars,
                      const QSet<QString>& rawNames, int* kind)
{
    QDateTime found;
    // Most folders hold no sidecar at all: then no candidate path is made.
    const bool none = std::all_of(sidecars.cbegin(), sidecars.cend(), [](const Entries& list) { return list.isEmpty(); });
    if (none)
        return found;
    // Only kinds the listing holds a sidecar of: making every candidate's
    // path for every file was most of a large folder's reconcile.
    const auto listed = [&sidecars](BFXmpPathInfo::BFXmpVersion version) {
        const auto list = sidecars.constFind(int(version));
        return list != sidecars.constEnd() && !list.value().isEmpty();
    };
    BFXmpPathInfo::forEachXmpPath(media, listed, [&](const FilePathString& candidate, BFXmpPathInfo::BFXmpVersion version) {
        auto list = sidecars.find(int(version));
        if (list == sidecars.end())
            return true;
        if (version == BFXmpPathInfo::XmpBaseName && rawNames.contains(media.baseName()) &&
            BFXmpPathInfo::yieldsBaseNameSidecar(fileTypeForPath(media.fileName())))
            return true;
        const int index = findEntry(list.value(), candidate);
        if (index < 0)
            return true;
        found = list.value().at(index).modified;
        *kind = int(version);
        list.value().removeAt(index);
        return false;
    });
    return found;
}

} // namespace

void FileReconcilerThread::reconcileScannedFolder(FolderReconcileRequest req)
{
    const auto* d = req.folderData();
    Entries files = d->scannedFiles;
    sortEntries(files);
    const QSet<QString> rawNames = rawBaseNames(files);
    FileScanRequest::SidecarEntries sidecars = d->scannedSidecars;
    for (auto it = sidecars.begin(); it != sidecars.end(); ++it)
        sortEntries(it.value());
    const QVector<QString> onDisk = d->scannedFolders;
    const QVector<QString> inCatalog = d->catalogFolders;
    // Only a listing that read the whole folder tells what is gone.
    const bool complete = d->scanComplete && QFileInfo(req.path()).isDir();
    if (!complete)
        LogToConsole(QStringLiteral("FileReconcilerThread::reconcileScannedFolder: the listing of %1 is incomplete; "
                                    "nothing is taken as gone")
                         .arg(req.path()));

    // Sub-folders the catalog knows that are no longer on disk.
    if (complete) {
        for (const QString& folder : inCatalog) {
            const FolderString catalogFolder(folder);
            if (catalogFolder.toString() == req.path())
                continue;
            const bool covered = std::any_of(onDisk.begin(), onDisk.end(), [&](const QString& sub) {
                return FolderString(sub).contains(catalogFolder.toString());
            });
            if (!covered)
                enqueueRequest(FolderReconcileRequest(ReconcileRequest::CauseRemoved, catalogFolder.toString()));
        }
    }
    for (const FolderReconcileRequest& child : req.spawnChildRequests())
        enqueueRequest(child);

    bool more = false;
    const MediaFileList known = pool_ ? pool_->folderMediaFiles(req.path(), &more) : MediaFileList();
    const auto shared = poolPrivate();
    if (!shared || more) {
        LogToConsole(QStringLiteral("FileReconcilerThread::reconcileScannedFolder: Media items for request %1 are not "
                                    "available.")
                         .arg(req.path()));
        if (shared)
            shared->dumpPool();
        if (retryLater(req, QStringLiteral("its items are not available")))
            enqueueRequest(req);
        return;
    }

    MediaFileList unscanned;
    MediaFileList changedSidecars;
    for (const MediaFile& m : known) {
        const int index = findEntry(files, m.path());
        if (index < 0) {
            // Gone only when the whole folder was read and the file is
            // still not there.
            if (complete && PathEvidence::fileIsGone(m.path().toString())) {
                shared->delMediaItem(m);
                dropScan(m.path());
            }
            continue;
        }
        const Util::FileEntry entry = files.takeAt(index);
        if (m.hash().isNull()) {
            unscanned << m;
            continue;
        }
        const bool unchanged = seconds(entry.modified) == seconds(m.lastModified()) && entry.size == m.fileSize() &&
                               m.validity() != kValidityUnreadable &&
                               (m.validity() != kValidityOldScanner || m.scannerVersion() == appVersion_);
        if (!unchanged) {
            FileReconcileRequest changed(ReconcileRequest::CauseChanged, m.path().folder(), m.path().fileName());
            changed.as<FileReconcileRequest::Private>()->changeTime = m.lastModified();
            enqueueRequest(changed);
            continue;
        }
        int kind = BFXmpPathInfo::XmpNone;
        QDateTime listed = takeSidecar(m.path(), sidecars, rawNames, &kind);
        if (kind == BFXmpPathInfo::XmpNone)
            continue;
        if (kind == BFXmpPathInfo::XmpCurrentVersion && seconds(listed) < seconds(m.sidecarLastModified()))
            listed = QFileInfo(BFXmpPathInfo::xmpPathForVersion(m.path(), BFXmpPathInfo::XmpCurrentVersion).toString())
                         .lastModified();
        if (seconds(listed) != seconds(m.sidecarLastModified())) {
            MediaFile withSidecar = m;
            withSidecar.setSidecarLastModified(listed);
            changedSidecars << withSidecar;
        }
    }
    for (const MediaFile& m : qAsConst(changedSidecars))
        enqueueRequest(SidecarReconcileRequest(ReconcileRequest::CauseChanged, m.path().folder(), m.path().fileName(),
                                               m.sidecarLastModified(), false));

    if (!unscanned.isEmpty())
        scheduleUnscannedFiles(unscanned);

    // New files go to the pool and to be read in runs of as many as the
    // scanner takes at once: a first scan waits on the catalog's writer,
    // which starts on the first items while the rest of a large folder are
    // made, rather than after all of them. The answers of the reads handed
    // out are taken between runs for the same reason: held until the walk
    // ends, the first rows would wait for it. A stop is looked at between
    // runs: closing the catalog during a large folder's walk does not wait
    // for the rest of it. The folder stays unreconciled, and the next scan
    // finds the runs handed on in the pool and adds the rest.
    MediaFileList newFiles;
    for (const Util::FileEntry& entry : qAsConst(files)) {
        int kind = BFXmpPathInfo::XmpNone;
        const QDateTime sidecarTime = takeSidecar(entry.path, sidecars, rawNames, &kind);
        MediaFile file(entry.path);
        file.setFileType(fileTypeForPath(entry.path.fileName()));
        file.setLastModified(entry.modified);
        file.setFileSize(entry.size);
        file.setValidity(MediaFile::kValidityUnchecked);
        file.setSidecarLastModified(sidecarTime);
        newFiles << file;
        if (newFiles.size() >= kScansInFlightAtFullSpeed) {
            addNewFiles(req.path(), newFiles);
            newFiles.clear();
            if (atFullSpeed() || hasHotScanWork())
                dispatchNextScan();
            if (mediaFileScanQueue_)
                mediaFileScanQueue_->takeArrivedAnswers();
            if (stopping()) {
                LogToConsole(QStringLiteral("FileReconcilerThread::reconcileScannedFolder: stopped during the walk "
                                            "of %1; its next scan adds the rest")
                                 .arg(req.path()));
                return;
            }
        }
    }
    if (!newFiles.isEmpty())
        addNewFiles(req.path(), newFiles);
    emit reconciled(req);
}

void FileReconcilerThread::resolveSameHashFiles(const VirtualMediaItem& item, const MediaFilesByPath& sameHash)
{
    const auto shared = poolPrivate();
    if (!shared)
        return;
    const MediaFile& mine = item.item()->mediaFile();
    const BFXmpPathInfo mySidecar(mine.path());
    const bool noSidecar = !mySidecar.IsFromAnyXmp();
    // Only a file that is gone can be the one this file was moved or renamed
    // from, and copies of one content are mostly all still there: the other
    // files of the content are sorted by what memory tells only once the
    // disk showed them gone. A record at this file's own path is its own
    // (one record a path), never another file.
    bool stopped = false;
    const QVector<FilePathString> gone = sameHash_.goneFiles(
        mine.hash(), sameHash, mine.path(),
        [&](quint64 epoch, int from) { return shared->mediaFileArrivals(mine.hash(), epoch, from); },
        [] { return QThread::currentThread()->isInterruptionRequested(); }, &stopped);
    if (stopped)
        return;
    QVector<MediaFile> ifGone[8];
    for (const FilePathString& path : gone) {
        const MediaFile h = sameHash.value(path);
        // Names as the file system has them: IMG.JPG is not img.jpg.
        const bool sameName = h.path().fileName() == mine.path().fileName();
        const bool sameTime = h.lastModified().isValid() && mine.lastModified().isValid() &&
                              seconds(h.lastModified()) == seconds(mine.lastModified());
        const bool sameFolder = h.path().folder() == mine.path().folder();
        if (sameFolder)
            ifGone[sameTime ? 2 : 3] << h;
        else
            ifGone[(sameName ? 5 : 7) - (sameTime ? 1 : 0)] << h;
    }
    for (int c = 2; c < 8; ++c) {
        const MediaFile* first = nullptr;
        for (const MediaFile& h : qAsConst(ifGone[c])) {
            if (QThread::currentThread()->isInterruptionRequested())
                return;
            // In its folder a file counts when the catalog holds it there,
            // or when renamed: the walk that found the new name took the old
            // one as gone first, and its data wait in the deleted.
            if (c <= 3 && !folderHoldsHash(h) && !shared->isMediaFileDeleted(h))
                continue;
            if (first)
                return; // ambiguous: several files this one may have been moved from
            first = &h;
            if (c <= 3)
                break;
        }
        if (!first)
            continue;
        const MediaFile& t = *first;
        carrySidecar(t.path(), mine.path());
        // The old record's catalog data go to this file unless it has a
        // sidecar of its own to read them from.
        shared->copyMediaItem(t, item, noSidecar);
        dropScan(t.path());
        return;
    }
}

void FileReconcilerThread::carrySidecar(const FilePathString& from, const FilePathString& to)
{
    const BFXmpPathInfo old(from);
    if (!old.IsFromAnyXmp())
        return;
    if (BFXmpPathInfo(to).IsFromAnyXmp())
        moveSidecar(from.toString(), QString());
    else
        moveSidecar(from.toString(), to.toString());
}

void FileReconcilerThread::moveSidecar(const QString& source, const QString& destination)
{
    if (source.isEmpty())
        return;
    if (!destination.isEmpty()) {
        if (!moveSidecarFile(QFileInfo(source), QFileInfo(destination), fsWatcher_))
            LogToConsole(QStringLiteral("FileReconcilerThread::moveSidecar. Failed to move sidecar."));
        return;
    }
    // The sidecar of a file that is gone, where the file it moved to has its
    // own: set aside rather than deleted, so its edits are not lost.
    const BFXmpPathInfo info{FilePathString(source)};
    if (info.IsFromAnyXmp() && !setSidecarAside(info.metadataReadPath(), fsWatcher_))
        LogToConsole(QStringLiteral("FileReconcilerThread::moveSidecar. Failed to delete sidecar."));
}
