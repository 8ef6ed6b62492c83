/*
 * Works through a queue of folders, one for each extract() call, and answers with their listings.
 * scan() queues a folder under mutex_ and posts extract() when the scanner is idle; extract()
 * takes one request out and passes it to process(), which reads the disk with the mutex released.
 * The locked paths are tested when a folder is queued, before it is listed and again afterwards,
 * and lockPath() drops the waiting folders it covers. Once interruption is requested, these
 * methods return at entry without a signal.
 */
#include "FileScannerThread.h"

#include "BFXmpPathInfo.h"
#include "FileExtensionFilter.h"
#include "FileEntryListing.h"
#include "LogToConsole.h"
#include "PlatformHelpers.h"
#include "SharedFolderLinks.h"
#include "StringUtils.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMutexLocker>
#include <QThread>


namespace {

bool isXmp(const QString& extension)
{
    return extension.compare(QLatin1String("xmp"), Qt::CaseInsensitive) == 0;
}

} // namespace

FileScannerThread::FileScannerThread()
{
    setObjectName(QStringLiteral("FileScannerThread"));
    workerThread()->setObjectName(QStringLiteral("FileScannerThread"));
    setThrottle(0);
}

FileScannerThread::~FileScannerThread()
{
    // Joined here, while the queue, the mutex and this class's extract() still exist for the
    // worker to use.
    stopAndJoin();
}

int FileScannerThread::pendingCount() const
{
    QMutexLocker lock(&mutex_);
    return int(pending_.size());
}

bool FileScannerThread::isPathLocked(const QString& folder) const
{
    // Takes no lock itself: scan() and lockPath() call this with mutex_ held, and locking a
    // non-recursive QMutex twice would deadlock.
    return locked_.covers(folder);
}

void FileScannerThread::answerIncomplete(const FileScanRequest& request)
{
    emit canceled(request);
    // The copy detaches when the flag is cleared, so the caller's request stays unchanged. Files
    // already set on it still go out with the answer.
    FileScanRequest answer = request;
    answer.setComplete(false);
    emit scanned(answer);
}

void FileScannerThread::scan(FolderString folder)
{
    const FileScanRequest request(folder);
    if (workerThread()->isInterruptionRequested() || request.isNull())
        return;
    QMutexLocker lock(&mutex_);
    if (isPathLocked(folder)) {
        // Released before emitting, since a directly connected slot may call back into scan() or
        // pendingCount(), which take the same mutex.
        lock.unlock();
        answerIncomplete(request);
        return;
    }
    // emplace keeps an existing entry, so a folder asked for twice while waiting is listed and
    // answered once.
    pending_.emplace(folder, request);
    if (isIdle())
        postExtract();
}

void FileScannerThread::lockPath(FolderString src, FolderString dst, bool recursive, bool)
{
    if (workerThread()->isInterruptionRequested())
        return;
    // Collected under the mutex and answered after it is released, for the same reason as in
    // scan().
    QList<FileScanRequest> dropped;
    {
        QMutexLocker lock(&mutex_);
        locked_.source = src;
        locked_.destination = dst;
        locked_.recursive = recursive;
        // The new pair replaces the previous one. With an empty source, nothing waiting is
        // dropped.
        if (!locked_.source.isEmpty()) {
            for (auto it = pending_.begin(); it != pending_.end();) {
                if (isPathLocked(it->first)) {
                    dropped << it->second;
                    it = pending_.erase(it);
                } else {
                    ++it;
                }
            }
        }
    }
    for (const FileScanRequest& request : dropped)
        answerIncomplete(request);
}

void FileScannerThread::extract()
{
    if (workerThread()->isInterruptionRequested())
        return;
    const FolderString hot = hotPath();
    QMutexLocker lock(&mutex_);
    // Idle is set and the queue checked under one hold of mutex_. A concurrent scan() therefore
    // either queues its folder in time to be seen here or finds the scanner idle and posts a new
    // extract().
    setIdle(true);
    if (pending_.empty())
        return;
    auto chosen = pending_.begin();
    if (!hot.isEmpty()) {
        // The first waiting folder not before the hot path. With /a/a and /a/b/c waiting and /a/b
        // hot, this finds /a/b/c, which is taken ahead of /a/a. If the folder found is not under
        // the hot path, the first in the queue is served.
        auto candidate = pending_.lower_bound(hot);
        if (candidate != pending_.end() && hot.contains(candidate->first))
            chosen = candidate;
    }
    // Copied before the erase, which destroys the map's own request.
    FileScanRequest request = chosen->second;
    pending_.erase(chosen);
    setIdle(false);
    // Listing can be slow; scan() and lockPath() must not wait for it.
    lock.unlock();
    process(request);
}

void FileScannerThread::process(FileScanRequest& request)
{
    if (workerThread()->isInterruptionRequested())
        return;
    const QString folder = request.folder().toString();
    if (isPathLocked(folder))
        return answerIncomplete(request);
    // Never entered through another user's link in a folder others may
    // write in: nothing below it is taken in, and nothing known is dropped.
    const QString refused = SharedFolderLinks::refusedLinkOn(folder);
    if (!refused.isEmpty()) {
        LogToConsole(QStringLiteral("FileScannerThread::scan: %1 is not scanned: %2")
                         .arg(folder, SharedFolderLinks::refusal(refused)));
        return answerIncomplete(request);
    }
    setStatusLine(QStringLiteral("Scanning Path = %1").arg(folder));
    QElapsedTimer elapsed;
    elapsed.start();

    FileExtensionFilter filter(false);
    // Lets one pass over the folder yield both media files and the sidecars beside them; the
    // callback below separates the two.
    filter.extensions.insert(QStringLiteral("xmp"));
    // Listed as the folder gives them and sorted once, in the order the
    // reconciler walks them: it then only checks the order.
    QList<Util::FileEntry> files;
    QList<Util::FileEntry> sidecarFiles;
    QList<Util::FileEntry> folders;
    const bool listed = listFolderEntriesNative(
        folder, filter,
        [&](const Util::FileEntry& entry) { (isXmp(entry.path.extension()) ? sidecarFiles : files).append(entry); },
        [&](const Util::FileEntry& entry) { folders.append(entry); });
    // The request is still unfilled here, so entries gathered before a failure do not go out with
    // the answer.
    if (!listed)
        return answerIncomplete(request);
    FileScanRequest::sortListed(files);
    FileScanRequest::sortListed(sidecarFiles);
    FileScanRequest::sortListed(folders);

    QStringList subfolders;
    for (const Util::FileEntry& entry : folders)
        subfolders << entry.path.toString();

    FileScanRequest::SidecarEntries sidecars;
    bool complete = true;
    BFXmpPathInfo::forEachXmpPath(
        FilePathString(folder, QString()), [&](const FilePathString& candidate, BFXmpPathInfo::BFXmpVersion version) {
            // Sidecars kept beside the media were read in the pass above, so the folder is not
            // listed again.
            if (candidate.folder() == folder && isXmp(candidate.extension())) {
                sidecars.insert(version, sidecarFiles);
            } else if (QFileInfo(candidate.folder()).isDir()) {
                bool sidecarsListed = false;
                const QList<Util::FileEntry> found =
                    Util::getAllEntryListSorted(candidate.folder(), false, sidecarsListed,
                                                FileExtensionFilter(false, {candidate.extension().toLower()}))
                        .first;
                // One failed sidecar folder makes the whole listing incomplete, and later
                // successes cannot reset it.
                complete = complete && sidecarsListed;
                sidecars.insert(version, found);
            }
            return true;
        });

    request.setFiles(files);
    request.setSubfolders(subfolders);
    request.setSidecars(sidecars);
    request.setComplete(complete);
    setStatusLine(QStringLiteral("Scanned Path = %1 Files count = %2 Folders count = %3")
                      .arg(folder)
                      .arg(files.size())
                      .arg(subfolders.size()));
    const qint64 ms = elapsed.elapsed();
    if (ms > kSlowListingMs)
        LogToConsole(QStringLiteral("FileScannerThread::scan: path: %1 time: %2").arg(folder).arg(ms));
    // A lock may have arrived during the listing, so its result can no longer count as complete.
    if (isPathLocked(folder))
        return answerIncomplete(request);
    // A listing left incomplete by a sidecar folder also goes out here, with its files and without
    // canceled.
    emit scanned(request);
}
