// Scheduling media-file scans: three stores (on demand, hot, pending by
// folder), the stability test, folder locks that forbid scanning, and how
// many files wait at the media-file scanner.
#include "FileReconcilerThread.h"

#include "LogToConsole.h"
#include "MediaFileScannerQueue.h"
#include "MediaItemsPool.h"
#include "PoolItemsLock.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>

namespace {

// Decides which files are read next and when. Requests enter mostly through enqueueScan and wait
// in onDemandScans_, hotScans_ or pendingScans_, a map from folder to file name to request;
// setHotScanning moves them between the last two. dispatchNextScan hands them to
// mediaFileScanQueue_, on-demand and hot ones first, once the file has stopped changing and,
// except for on-demand requests, its folder's lock permits it. Requests are matched by path, and
// the stores have no lock here, so scanOnDemand and delayScanOnDemand post their work to this
// object's thread.
bool samePath(const MediaFileScanRequest& req, const FilePathString& path)
{
    return req.mediaFile.path() == path;
}

MediaFileScanRequest makeRequest(const MediaFile& file, int resolution)
{
    MediaFileScanRequest req;
    req.mediaFile = file;
    req.resolution = resolution;
    return req;
}

// The items belong to the pool, whose updater may be moving one of them
// meanwhile: their paths are copied under the pool's item lock.
QVector<FilePathString> pathsOf(const MediaList& items)
{
    QVector<FilePathString> paths;
    paths.reserve(items.size());
    QReadLocker locker(&PoolItemsLock::get());
    for (const MediaItemPtr& item : items)
        paths.append(item->mediaFile().path());
    return paths;
}

} // namespace

// Keeps one pending request per file, and the lowest resolution wins: a ContentChanged arriving
// for a file pending as Fill leaves it a Fill. Values outside Fill to Rescan are refused before
// the map is touched, so no empty folder entry is left behind.
void FileReconcilerThread::fileIntoPending(const MediaFileScanRequest& req)
{
    const FilePathString& path = req.mediaFile.path();
    if (req.resolution < MediaFileScanRequest::Fill || req.resolution > MediaFileScanRequest::Rescan)
        return;
    QMap<QString, MediaFileScanRequest>& folder = pendingScans_[FolderString(path.folder())];
    auto it = folder.find(path.fileName());
    // A Fill replaces the whole request, size tracking included; a merge changes only the
    // resolution and keeps the recorded size and time of the waiting one.
    if (req.resolution == MediaFileScanRequest::Fill || it == folder.end())
        folder.insert(path.fileName(), req);
    else
        it->resolution = std::min(it->resolution, req.resolution);
}

// The order of the checks matters: on-demand requests bypass the rest and may repeat, then comes a
// file being read, then one already hot, which is merged in place, and last the pending store.
// Callers wake the cycle themselves.
void FileReconcilerThread::enqueueScan(MediaFileScanRequest req)
{
    if (req.resolution == MediaFileScanRequest::OnDemand) {
        onDemandScans_.append(req);
        return;
    }
    const FilePathString path = req.mediaFile.path();
    // A change seen while the file is read may have come after the read:
    // the file is read again once that read is answered.
    if (mediaFileScanQueue_ && mediaFileScanQueue_->contains(path) && req.resolution != MediaFileScanRequest::Fill) {
        fileIntoPending(req);
        return;
    }
    if (mediaFileScanQueue_ && mediaFileScanQueue_->contains(path)) {
        LogToConsole(QStringLiteral("FileReconcilerThread::enqueueScan: file %1 is already in scanning for filling. "
                                    "New resolution: %2. Old resolution: %3.")
                         .arg(path.toString())
                         .arg(req.resolution)
                         .arg(mediaFileScanQueue_->request(path).resolution));
        return;
    }
    for (MediaFileScanRequest& hot : hotScans_) {
        if (samePath(hot, path)) {
            hot.resolution = std::min(hot.resolution, req.resolution);
            return;
        }
    }
    fileIntoPending(req);
}

void FileReconcilerThread::enqueueItemScans(const MediaList& mis, int resolution)
{
    QVector<MediaFileScanRequest> requests;
    {
        QReadLocker locker(&PoolItemsLock::get());
        for (const MediaItemPtr& item : mis) {
            requests.append(makeRequest(item->mediaFile(), resolution));
            requests.last().itemId = item->id();
        }
    }
    for (const MediaFileScanRequest& req : qAsConst(requests))
        enqueueScan(req);
    wakeCycle();
}

void FileReconcilerThread::enqueueFileScan(const MediaFile& file, int resolution, bool trackSize)
{
    MediaFileScanRequest req = makeRequest(file, resolution);
    if (trackSize) {
        // A recorded size of zero or more is what switches on the test in isFileStillChanging;
        // testTime starts its clock.
        req.recordedSize = QFileInfo(file.path().toString()).size();
        req.testTime = QDateTime::currentDateTimeUtc();
    }
    // The item goes into the pool before its read is queued, so the answer has an item to fill.
    // With no pool, nothing is queued.
    if (resolution == MediaFileScanRequest::Fill) {
        const auto shared = poolPrivate();
        if (!shared) {
            LogToConsole(QStringLiteral("FileReconcilerThread: no media items pool to add %1 to")
                             .arg(file.path().toString()));
            return;
        }
        shared->addMediaItems(file.path().folder(), MediaFileList{file});
    }
    enqueueScan(req);
    wakeCycle();
}

void FileReconcilerThread::addNewFiles(const QString& folder, const MediaFileList& files)
{
    const auto shared = poolPrivate();
    if (!shared)
        return;
    shared->addMediaItems(folder, files);
    // The folder's pending scans are looked up once for the run, not once a
    // file; a file being read or waited for takes the general way.
    FolderString pendingFolder;
    QMap<QString, MediaFileScanRequest>* pending = nullptr;
    for (const MediaFile& file : files) {
        const FilePathString& path = file.path();
        if ((mediaFileScanQueue_ && mediaFileScanQueue_->contains(path)) || hasHotScan(path)) {
            enqueueScan(makeRequest(file, MediaFileScanRequest::Fill));
            // enqueueScan may itself change pendingScans_, so the cached pointer is not carried
            // past the call.
            pending = nullptr;
            continue;
        }
        if (!pending || pendingFolder.toString() != path.folder()) {
            pendingFolder = FolderString(path.folder());
            pending = &pendingScans_[pendingFolder];
        }
        pending->insert(path.fileName(), makeRequest(file, MediaFileScanRequest::Fill));
    }
    wakeCycle();
}

// Meant for items the pool already holds, so nothing is added to it here. Each file ends up with a
// way to be read: the read under way, its hot entry turned into a Fill, or a pending request.
void FileReconcilerThread::scheduleUnscannedFiles(const MediaFileList& files)
{
    for (const MediaFile& file : files) {
        const FilePathString& path = file.path();
        if (mediaFileScanQueue_ && mediaFileScanQueue_->contains(path))
            continue;
        auto hot = std::find_if(hotScans_.begin(), hotScans_.end(),
                                [&](const MediaFileScanRequest& r) { return samePath(r, path); });
        if (hot != hotScans_.end()) {
            hot->resolution = MediaFileScanRequest::Fill;
            continue;
        }
        // Taking the request out and putting it back keeps a waiting one with its resolution and
        // size tracking; only a file with none gets a new Fill.
        const MediaFileScanRequest old = takePendingScan(path);
        pendingScans_[FolderString(path.folder())].insert(
            path.fileName(), old.isEmpty() ? makeRequest(file, MediaFileScanRequest::Fill) : old);
    }
    wakeCycle();
}

// An empty request means none was waiting. A folder emptied by this is removed as well, because
// hasScanWork judges by whether the map has folders, not by counting files.
MediaFileScanRequest FileReconcilerThread::takePendingScan(const FilePathString& path)
{
    auto folder = pendingScans_.find(FolderString(path.folder()));
    if (folder == pendingScans_.end())
        return MediaFileScanRequest();
    const MediaFileScanRequest req = folder->take(path.fileName());
    if (folder->isEmpty())
        pendingScans_.erase(folder);
    return req;
}

void FileReconcilerThread::dropScan(const FilePathString& path)
{
    if (mediaFileScanQueue_ && mediaFileScanQueue_->contains(path))
        mediaFileScanQueue_->markCanceled(path);
    takePendingScan(path);
}

// Answers whether to wait, and updates the request as it goes. A changed size restarts the clock:
// with 5 MB recorded at 0 ms and 8 MB seen at 400 ms, the file still waits at 1000 ms, when only
// 600 ms have passed, and is ready at 1400 ms. A negative recorded size means no tracking.
bool FileReconcilerThread::isFileStillChanging(MediaFileScanRequest& req) const
{
    if (req.recordedSize < 0)
        return false;
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const qint64 size = QFileInfo(req.mediaFile.path().toString()).size();
    const qint64 elapsed = req.testTime.isValid() ? req.testTime.msecsTo(now) : 0;
    // An empty file waits an hour instead of a second, since a file can be created well before its
    // data arrive. A missing file also reads as size 0.
    if (size == req.recordedSize && req.delayMs <= 0)
        return size != 0 ? elapsed < 1000 : elapsed < 3600000;
    req.testTime = now;
    req.recordedSize = size;
    // Each check takes the time since the last one off the delay: 100 ms checked after 60 leaves
    // 40, after 60 more it is -20, and the one-second wait begins from there.
    if (req.delayMs > 0)
        req.delayMs -= elapsed;
    return true;
}

bool FileReconcilerThread::isScanAllowed(MediaFileScanRequest& req) const
{
    // One read of a file at a time: answers are matched to requests by path.
    if (mediaFileScanQueue_ && mediaFileScanQueue_->contains(req.mediaFile.path()))
        return false;
    const LockReconcileRequest lock(pathLocker_.lockingRequest(req.mediaFile.path().folder(), false));
    if (!lock.isNull() && !lock.canScan())
        return false;
    // Comes last because it reads the disk and changes the request; a file refused above keeps its
    // recorded size and time.
    return !isFileStillChanging(req);
}

// Takes the folder's first request that may be read now. If that was its last, the folder is
// erased and the caller's iterator is dead, so a caller may go on with it only after an empty
// answer, as takeNextBackgroundScan does.
MediaFileScanRequest FileReconcilerThread::takeAllowedFrom(PendingScans::iterator folder)
{
    for (auto it = folder->begin(); it != folder->end(); ++it) {
        if (!isScanAllowed(*it))
            continue;
        const MediaFileScanRequest req = *it;
        folder->erase(it);
        if (folder->isEmpty())
            pendingScans_.erase(folder);
        return req;
    }
    return MediaFileScanRequest();
}

// Tries on-demand requests, then hot ones, then the first pending folder at or under the hot path.
// On-demand requests are not held back by folder locks.
MediaFileScanRequest FileReconcilerThread::takeNextHotScan()
{
    for (int i = 0; i < onDemandScans_.size(); ++i) {
        // Behind a read of the same file asked for first: two answers of one
        // lane would take each other's request, and the item's fill be lost.
        const FilePathString& path = onDemandScans_[i].mediaFile.path();
        if (mediaFileScanQueue_ && mediaFileScanQueue_->isAskedForFirst(path))
            continue;
        if (!isFileStillChanging(onDemandScans_[i]))
            return onDemandScans_.takeAt(i);
    }
    for (int i = 0; i < hotScans_.size(); ++i) {
        if (isScanAllowed(hotScans_[i])) {
            const MediaFileScanRequest req = hotScans_.at(i);
            hotScans_.removeAt(i);
            return req;
        }
    }
    if (pendingScans_.isEmpty())
        return MediaFileScanRequest();
    const FolderString hot = hotPath();
    if (!hot.isEmpty()) {
        // Relies on a folder sorting directly before its sub-folders: with /p/b hot and /p/a,
        // /p/b/x and /p/c pending, lowerBound stops at /p/b/x, which /p/b contains. With only /p/c
        // left it stops there, and the contains test fails.
        auto folder = pendingScans_.lowerBound(hot);
        if (folder != pendingScans_.end() && hot.contains(folder.key())) {
            if (folder->isEmpty())
                pendingScans_.erase(folder);
            else
                return takeAllowedFrom(folder);
        }
    }
    return MediaFileScanRequest();
}

// An empty answer from one folder moves on to the next, so files that are locked or still changing
// do not block the folders behind them.
MediaFileScanRequest FileReconcilerThread::takeNextBackgroundScan()
{
    for (auto folder = pendingScans_.begin(); folder != pendingScans_.end();) {
        if (folder->isEmpty()) {
            folder = pendingScans_.erase(folder);
            continue;
        }
        const MediaFileScanRequest req = takeAllowedFrom(folder);
        if (!req.isEmpty())
            return req;
        ++folder;
    }
    return MediaFileScanRequest();
}

bool FileReconcilerThread::atFullSpeed() const
{
    return backgroundThrottle_ == 0 || initialOverdrive_;
}

int FileReconcilerThread::scansInFlightLimit() const
{
    return atFullSpeed() ? kScansInFlightAtFullSpeed : 1;
}

// At full speed hot requests may go beyond the ordinary limit, so background reads do not keep
// them waiting; when throttled both limits are 1.
int FileReconcilerThread::hotScansInFlightLimit() const
{
    return scansInFlightLimit() + (atFullSpeed() ? kHotScansAboveTheLimit : 0);
}

bool FileReconcilerThread::dispatchNextScan()
{
    if (!mediaFileScanQueue_)
        return false;
    const int limit = scansInFlightLimit();
    bool sent = false;
    while (mediaFileScanQueue_->size() < hotScansInFlightLimit()) {
        MediaFileScanRequest req = takeNextHotScan();
        const bool hot = !req.isEmpty();
        // Background work stays within the ordinary limit. The places above it are for hot
        // requests, and with none ready the loop ends.
        if (!hot && mediaFileScanQueue_->size() < limit)
            req = takeNextBackgroundScan();
        if (req.isEmpty() || !mediaFileScanQueue_->enqueue(req, hot))
            break;
        sent = true;
    }
    return sent;
}

// Follows the limits of dispatchNextScan, so work there is no room for is not reported. Requests
// held back by a lock or a changing size still count.
bool FileReconcilerThread::hasScanWork() const
{
    if (mediaFileScanQueue_) {
        const int inFlight = mediaFileScanQueue_->size();
        if (inFlight >= hotScansInFlightLimit())
            return false;
        if (inFlight >= scansInFlightLimit())
            return hasHotScanWork();
    }
    return !onDemandScans_.isEmpty() || !pendingScans_.isEmpty() || !hotScans_.isEmpty();
}

bool FileReconcilerThread::hasPendingScansUnderHotPath() const
{
    const FolderString hot = hotPath();
    if (hot.isEmpty() || pendingScans_.isEmpty())
        return false;
    auto folder = pendingScans_.lowerBound(hot);
    return folder != pendingScans_.end() && hot.contains(folder.key());
}

bool FileReconcilerThread::hasHotScanWork() const
{
    return !onDemandScans_.isEmpty() || !hotScans_.isEmpty() || hasPendingScansUnderHotPath();
}

// The scanner has stopped: its answers still on their way go with the
// queue, and the files they were for are read again after the next start,
// so that a stop leaves no file unread and no queue of an ended run answers.
void FileReconcilerThread::takeBackUnansweredScans()
{
    if (!mediaFileScanQueue_)
        return;
    for (const MediaFileScannerQueue::Unanswered& unanswered : mediaFileScanQueue_->takeUnanswered()) {
        // A read asked for first returns to the hot list, unless the file already has an entry
        // there, which then stands for both; reads not asked for first merge into the pending
        // store.
        const MediaFileScanRequest& req = unanswered.request;
        if (req.resolution == MediaFileScanRequest::OnDemand)
            onDemandScans_.prepend(req);
        else if (unanswered.first && !hasHotScan(req.mediaFile.path()))
            hotScans_.prepend(req);
        else if (!unanswered.first)
            fileIntoPending(req);
    }
    // A null queue is how the methods here recognise that there is no scanner: requests can still
    // be stored, and dispatchNextScan sends nothing.
    delete mediaFileScanQueue_;
    mediaFileScanQueue_ = nullptr;
}

bool FileReconcilerThread::hasHotScan(const FilePathString& path) const
{
    return std::any_of(hotScans_.begin(), hotScans_.end(),
                       [&](const MediaFileScanRequest& r) { return samePath(r, path); });
}

int FileReconcilerThread::pendingScanCount() const
{
    int count = 0;
    for (const auto& folder : pendingScans_)
        count += folder.size();
    return count;
}

int FileReconcilerThread::hotScanCount() const
{
    return hotScans_.size();
}

// Moves existing requests between the hot and pending stores and creates none: a path with no
// matching request is passed over.
void FileReconcilerThread::setHotScanning(MediaList mis, int hint)
{
    const QVector<FilePathString> paths = pathsOf(mis);
    if (hint == RemoveHotScans) {
        for (const FilePathString& path : paths) {
            auto it = std::find_if(hotScans_.begin(), hotScans_.end(),
                                   [&](const MediaFileScanRequest& r) { return samePath(r, path); });
            if (it != hotScans_.end()) {
                fileIntoPending(*it);
                hotScans_.erase(it);
            }
        }
        return;
    }
    if (hint == ReplaceHotScans) {
        // The old hot requests go back to pending before the new ones are picked, so a file in
        // both selections is found there and becomes hot again.
        for (const MediaFileScanRequest& req : qAsConst(hotScans_))
            fileIntoPending(req);
        hotScans_.clear();
    }
    QVector<MediaFileScanRequest> taken;
    for (const FilePathString& path : paths) {
        const MediaFileScanRequest req = takePendingScan(path);
        if (!req.isEmpty())
            taken.append(req);
    }
    if (hint == PrependHotScans || hint == ReplaceHotScans)
        hotScans_ = taken + hotScans_;
    else if (hint == AppendHotScans)
        hotScans_ += taken;
    // They go to the scanner now, not at the next file read.
    if (!taken.isEmpty())
        wakeCycle();
}

void FileReconcilerThread::internalScan(MediaList mis)
{
    enqueueItemScans(mis, MediaFileScanRequest::Rescan);
}

void FileReconcilerThread::scanOnDemand(FilePathString filePath)
{
    // The method is found by name at run time, so renaming it without changing this string still
    // compiles but the call fails. Being queued, it runs in the thread this object lives in.
    QMetaObject::invokeMethod(this, "internalScanOnDemand", Qt::QueuedConnection, Q_ARG(FilePathString, filePath));
}

void FileReconcilerThread::delayScanOnDemand(FilePathString filePath)
{
    QMetaObject::invokeMethod(this, "internalDelayScanOnDemand", Qt::QueuedConnection,
                              Q_ARG(FilePathString, filePath));
}

void FileReconcilerThread::internalScanOnDemand(FilePathString filePath)
{
    MediaFileScanRequest req = makeRequest(MediaFile(filePath), MediaFileScanRequest::OnDemand);
    req.testTime = QDateTime::currentDateTimeUtc();
    // Zero turns tracking on before the size is known: the first check of a file with content sees
    // a difference, records the real size and starts the one-second wait.
    req.recordedSize = 0;
    enqueueScan(req);
    wakeCycle();
}

void FileReconcilerThread::internalDelayScanOnDemand(FilePathString filePath)
{
    // Reaches requests still waiting; one already handed to the scanner is not affected. Each call
    // sets the delay to 100 ms afresh.
    for (MediaFileScanRequest& req : onDemandScans_) {
        if (samePath(req, filePath))
            req.delayMs = 100;
    }
    wakeCycle();
}
