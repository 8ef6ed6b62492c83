#include "MediaFileScannerThread.h"

#include "ImageIO2.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "MediaFileScanRequest.h"
#include "MetaDataIO.h"
#include "SharedFolderLinks.h"
#include "UnreadableFiles.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QDateTime>
#include <QFile>
#include <QRunnable>
#include <QSize>
#include <QThread>

#include <algorithm>
#include <vector>

#include <sys/stat.h>

namespace {

// The program's metadata reader: the file and its sidecar, as the catalog
// keeps them.
bool readWithMetaDataIO(VirtualMediaItem& items)
{
    MetaDataIO io;
    return io.PushMetaData(items) == 1;
}

// Why a file the metadata reader refused cannot be read: its validity's
// words, and for a file that is invalid or corrupt what its image reader
// says of it (the metadata reader only finds that it cannot use it).
QString unreadableReason(const MediaItem& item, const QString& path)
{
    const int validity = item.mediaFile().validity();
    QString why = item.validityMessage();
    if (why.isEmpty())
        why = QStringLiteral("file validity %1").arg(validity);
    if (validity != 1 && validity != 3)
        return why;
    if (item.mediaFile().fileSize() == 0)
        return QStringLiteral("%1: the file is empty").arg(why);
    const std::shared_ptr<ImageIO2> reader = ImageIO2::create(path);
    QSize size;
    const ReadImageResult read = reader ? reader->readImageSize(size, true) : ReadImageResult();
    if (!reader || read.Succeeded())
        return why;
    return QStringLiteral("%1: %2").arg(why, read.failureText());
}

const QEvent::Type kTakeFirstScans = QEvent::Type(QEvent::registerEventType());

} // namespace

MediaFileScannerThread::MediaFileScannerThread(const QString& scannerVersion)
    : MediaFileScannerThread(scannerVersion, readWithMetaDataIO)
{
}

MediaFileScannerThread::MediaFileScannerThread(const QString& scannerVersion, MetadataReader reader)
    : scannerVersion_(scannerVersion)
    , reader_(std::move(reader))
{
    qRegisterMetaType<MediaFile>("MediaFile");
    qRegisterMetaType<VirtualMediaItem>("VirtualMediaItem");
    workerThread()->setObjectName(QStringLiteral("MediaFileScannerThread"));
}

MediaFileScannerThread::~MediaFileScannerThread()
{
    stopAndJoin();
}

void MediaFileScannerThread::lockPath(FolderString src, FolderString dst, bool recursive, bool canScan)
{
    takeFirstScans();
    drainReads();
    locked_.source = src;
    locked_.destination = dst;
    locked_.recursive = recursive;
    canScan_ = canScan;
}

bool MediaFileScannerThread::isPathLocked(const QString& folder) const
{
    if (folder.isEmpty() || canScan_)
        return false;
    return locked_.covers(folder);
}

bool MediaFileScannerThread::fail(const MediaFile& mf, int reason, bool first)
{
    if (first)
        emit scanFailedFirst(mf, reason);
    else
        emit scanFailed(mf, reason);
    return false;
}

int MediaFileScannerThread::prepare(MediaFile& mf, QUuid id, VirtualMediaItem& vmi)
{
    // A thread that winds down no longer counts its interruption as asked.
    if (workerThread()->isInterruptionRequested() || workerThread()->isFinished())
        return MediaFileScanRequest::FailStopping;
    if (mf.path().fileName().isNull())
        return MediaFileScanRequest::FailNoName;
    if (isPathLocked(mf.path().folder()))
        return MediaFileScanRequest::FailLocked;

    const QString fullPath = mf.path().toString();
    setStatusLine(QStringLiteral("Start scanning file: %1").arg(fullPath));

    // Never read through another user's link in a folder others may write
    // in: the item is kept as it is, unread.
    const QString refused = SharedFolderLinks::refusedLinkOn(mf.path().folder());
    if (!refused.isEmpty() || !SharedFolderLinks::mayFollow(fullPath)) {
        LogToConsole(QStringLiteral("MediaFileScannerThread::scan: %1 is not read: %2")
                         .arg(fullPath, SharedFolderLinks::refusal(refused.isEmpty() ? fullPath : refused)));
        return MediaFileScanRequest::FailMissing;
    }

    // Only regular files: a FIFO or device named like an image would block
    // the read for ever.
    struct stat status {};
    if (::stat(QFile::encodeName(fullPath).constData(), &status) != 0 || !S_ISREG(status.st_mode))
        return MediaFileScanRequest::FailMissing;

    // Made in UTC from the file's own time: a local time would take the
    // process-wide time-zone lock, which every scanning thread waits on.
    mf.setLastModified(QDateTime::fromMSecsSinceEpoch(
        qint64(status.st_mtim.tv_sec) * 1000 + qint64(status.st_mtim.tv_nsec) / 1000000, Qt::UTC));
    mf.setFileSize(qint64(status.st_size));
    mf.setScannerVersion(scannerVersion_);

    auto item = std::make_shared<ImageMediaItem>(id.isNull() ? QUuid::createUuid() : id, mf.fileType(), 0, QSize());
    item->setMasterId(item->id());
    item->setMediaFile(mf);
    item->setFolder(mf.path().folder());
    item->setFileName(mf.path().fileName());
    vmi = VirtualMediaItem(MediaList{item});
    for (const MediaItemPtr& each : vmi.items())
        each->mediaFile().setValidity(MediaFile::kValid);
    return -1;
}

bool MediaFileScannerThread::finish(const MediaFile& mf, VirtualMediaItem& vmi, bool read, qint64 ms, bool first)
{
    const QString fullPath = mf.path().toString();
    setStatusLine(QStringLiteral("Finished scanning file: %1 success: %2")
                      .arg(fullPath, read ? QStringLiteral("Yes") : QStringLiteral("No")));
    for (const MediaItemPtr& each : vmi.items()) {
        if (auto image = std::dynamic_pointer_cast<ImageMediaItem>(each))
            image->setLoaded(true);
    }

    if (ms > kSlowScanMs)
        LogToConsole(QStringLiteral("MediaFileScannerThread::scan: Elapsed(>2000ms): %1 File: %2").arg(ms).arg(fullPath));

    const int validity = vmi.item()->mediaFile().validity();
    if (validity != MediaFile::kValid && validity != MediaFile::kValidityUnchecked)
        UnreadableFiles::report(fullPath, unreadableReason(*vmi.item(), fullPath));
    if (validity == kValidityUnreadable)
        return fail(mf, MediaFileScanRequest::FailMissing, first);
    if (vmi.item()->mediaFile().hash().isNull()) {
        LogToConsole(QStringLiteral("MediaFileScannerThread::scan: Seems like file %1 has a null hash.").arg(fullPath));
        return fail(mf, MediaFileScanRequest::FailNullHash, first);
    }
    if (first)
        emit scannedFirst(mf, vmi);
    else
        emit scanned(mf, vmi);
    return true;
}

bool MediaFileScannerThread::scan(MediaFile mf, QUuid id)
{
    takeFirstScans();
    return queueRead(std::move(mf), id, false);
}

void MediaFileScannerThread::scanFirst(const MediaFile& mf, QUuid id)
{
    {
        QMutexLocker lock(&firstScansMutex_);
        firstScans_.emplace_back(mf, id);
    }
    QCoreApplication::postEvent(this, new QEvent(kTakeFirstScans), Qt::HighEventPriority);
}

int MediaFileScannerThread::firstReadsTaken() const
{
    return int(std::count_if(inTurn_.begin(), inTurn_.end(),
                             [](const std::shared_ptr<Pending>& each) { return each->first; }));
}

bool MediaFileScannerThread::event(QEvent* event)
{
    if (event->type() != kTakeFirstScans)
        return ScannerThread::event(event);
    takeFirstScans();
    return true;
}

// Also at each request in turn: an event posted while the thread works
// through its posted events goes behind all of them, whatever its priority.
void MediaFileScannerThread::takeFirstScans()
{
    std::vector<std::pair<MediaFile, QUuid>> taken;
    {
        QMutexLocker lock(&firstScansMutex_);
        taken.swap(firstScans_);
    }
    for (auto& [mf, id] : taken)
        queueRead(std::move(mf), id, true);
}

bool MediaFileScannerThread::queueRead(MediaFile mf, QUuid id, bool first)
{
    auto pending = std::make_shared<Pending>();
    pending->failure = prepare(mf, id, pending->vmi);
    pending->mf = mf;
    pending->first = first;
    if (pending->failure >= 0)
        pending->done = true;
    if (first) {
        // Behind the reads a reader has taken and the earlier first ones:
        // those are answered before it in any case.
        QMutexLocker lock(&readsMutex_);
        auto at = std::find_if(inTurn_.begin(), inTurn_.end(), [](const std::shared_ptr<Pending>& each) {
            return !each->taken && !each->first && !each->done.load();
        });
        inTurn_.insert(at, pending);
    } else {
        inTurn_.push_back(pending);
    }
    // Requests come one event each: the reads start once the requests
    // already waiting have been taken. But with no read under way the first
    // starts at once: a run of requests handed over together would otherwise
    // keep every read, and the first answer, waiting until the whole run is
    // taken. A read the user waits for goes to the readers at once.
    if (first || !readsUnderWay())
        startReads();
    if (!startPosted_) {
        startPosted_ = true;
        QMetaObject::invokeMethod(this, [this] {
            startPosted_ = false;
            startReads();
        }, Qt::QueuedConnection);
    }
    const bool toRead = pending->failure < 0;
    reportDone();
    return toRead;
}

void MediaFileScannerThread::startReads()
{
    if (readers_.maxThreadCount() != kParallelReads)
        readers_.setMaxThreadCount(kParallelReads);
    QMutexLocker lock(&readsMutex_);
    size_t firstEnd = size_t(std::find_if(toRead_.begin(), toRead_.end(),
                                          [](const std::shared_ptr<Pending>& each) { return !each->first; })
                             - toRead_.begin());
    const size_t ahead = std::min(inTurn_.size(), size_t(kReadsAhead));
    for (size_t i = 0; i < ahead; ++i) {
        const std::shared_ptr<Pending>& pending = inTurn_[i];
        if (pending->started || pending->failure >= 0)
            continue;
        pending->started = true;
        if (pending->first)
            toRead_.insert(toRead_.begin() + ptrdiff_t(firstEnd++), pending);
        else
            toRead_.push_back(pending);
    }
    // Enough tasks that every read waiting has a free reader, up to the
    // reads that may run at once.
    int idle = readingTasks_ - busyReads_;
    while (readingTasks_ < kParallelReads && size_t(idle) < toRead_.size()) {
        ++readingTasks_;
        ++idle;
        readers_.start(QRunnable::create([this] { readWhileAnyWaits(); }));
    }
}

void MediaFileScannerThread::readWhileAnyWaits()
{
    bool reading = false;
    for (;;) {
        std::shared_ptr<Pending> pending;
        {
            QMutexLocker lock(&readsMutex_);
            if (reading)
                --busyReads_;
            if (toRead_.empty()) {
                --readingTasks_;
                return;
            }
            pending = toRead_.front();
            toRead_.pop_front();
            pending->taken = true;
            ++busyReads_;
            reading = true;
        }
        QElapsedTimer elapsed;
        elapsed.start();
        pending->read = reader_(pending->vmi);
        pending->ms = elapsed.elapsed();
        pending->done.store(true);
        // One answer on its way takes every read done until it runs.
        if (!reportPosted_.exchange(true))
            QMetaObject::invokeMethod(this, [this] { reportInTurn(); }, Qt::QueuedConnection);
    }
}

bool MediaFileScannerThread::readsUnderWay() const
{
    const size_t ahead = std::min(inTurn_.size(), size_t(kReadsAhead));
    for (size_t i = 0; i < ahead; ++i) {
        if (inTurn_[i]->started && !inTurn_[i]->done.load())
            return true;
    }
    return false;
}

void MediaFileScannerThread::reportDone()
{
    while (!inTurn_.empty() && inTurn_.front()->done.load()) {
        const std::shared_ptr<Pending> pending = inTurn_.front();
        inTurn_.pop_front();
        if (pending->failure >= 0)
            fail(pending->mf, pending->failure, pending->first);
        else
            finish(pending->mf, pending->vmi, pending->read, pending->ms, pending->first);
    }
}

void MediaFileScannerThread::reportInTurn()
{
    reportPosted_.store(false);
    reportDone();
    startReads();
}

void MediaFileScannerThread::drainReads()
{
    while (!inTurn_.empty()) {
        startReads();
        readers_.waitForDone();
        reportDone();
    }
}

void MediaFileScannerThread::cleanup()
{
    takeFirstScans();
    readers_.waitForDone();
    reportDone();
    for (const std::shared_ptr<Pending>& pending : inTurn_)
        fail(pending->mf, MediaFileScanRequest::FailStopping, pending->first);
    inTurn_.clear();
    // Requests still on their way are answered as stopping too, not read
    // after a later start for a queue that no longer waits for them.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
    takeFirstScans();
    reportDone();
    inTurn_.clear();
    ScannerThread::cleanup();
}
