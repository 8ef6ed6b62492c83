#include "SidecarWriter.h"

#include "AbstractMediaItemsPoolPrivate.h"
#include "BFXmpPathInfo.h"
#include "FileSystemWatcher.h"
#include "LogToConsole.h"
#include "MasterMediaItemData.h"
#include "MediaItem.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsPool.h"
#include "MetaDataIO.h"
#include "OwedSidecars.h"
#include "PoolItemsLock.h"
#include "PoolRequest.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QMutexLocker>
#include <QReadLocker>
#include <QThread>
#include <QTimer>
#include <QTimerEvent>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

QString pathText(const VirtualMediaItem& entry)
{
    return entry.item()->mediaFile().path().toString();
}

// Gives the sidecar just put in place the time of the state it holds, never
// through a link.
void stampSidecar(const FilePathString& media, const QDateTime& state)
{
    const QByteArray sidecar = QFile::encodeName(
        BFXmpPathInfo::xmpPathForVersion(media, BFXmpPathInfo::XmpCurrentVersion).toString());
    const qint64 ms = state.toMSecsSinceEpoch();
    struct timespec times[2];
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    times[1].tv_sec = time_t(ms / 1000);
    times[1].tv_nsec = long(ms % 1000) * 1000000L;
    if (utimensat(AT_FDCWD, sidecar.constData(), times, AT_SYMLINK_NOFOLLOW) != 0)
        LogToConsole(QStringLiteral("SidecarWriter: the time of %1 stays the write's own (errno %2)")
                         .arg(QFile::decodeName(sidecar))
                         .arg(errno));
}

// Private copies of the item and of every item of its file, so the write
// reads values no other thread changes meanwhile.
VirtualMediaItem detached(VirtualMediaItem entry)
{
    entry.detach();
    return entry;
}

// The nearest folder that exists on the way to the sidecar's own folder.
QString nearestSidecarFolder(const FilePathString& media)
{
    QString folder =
        BFXmpPathInfo::xmpPathForVersion(media, BFXmpPathInfo::XmpCurrentVersion).folder();
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(QDir::cleanPath(folder)).path();
        if (up == QDir::cleanPath(folder))
            break;
        folder = up;
    }
    return folder;
}

// Whether the sidecar of the media file can be made: the nearest folder
// that exists on the way to the sidecar's own folder takes new files.
bool sidecarFolderWritable(const FilePathString& media)
{
    return ::access(QFile::encodeName(nearestSidecarFolder(media)).constData(), W_OK) == 0;
}

// The bytes this user may still write on the disk of the folder; -1 when
// unknown.
qint64 freeBytes(const QString& folder)
{
    struct statvfs disk;
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return -1;
    return qint64(disk.f_bavail) * qint64(disk.f_frsize);
}

// The sidecar time of a file that owes a sidecar and has none yet: older
// than any change (OwedSidecars).
QDateTime nothingWritten()
{
    return QDateTime::fromMSecsSinceEpoch(0, Qt::UTC);
}

// The path of the item's file, copied under the pool's item lock: other
// threads change the pool's items under it.
FilePathString mediaPathOf(const VirtualMediaItem& entry)
{
    QReadLocker locker(&PoolItemsLock::get());
    return entry.item()->mediaFile().path();
}

// The id under which the queue holds the items of a file: its master's.
QUuid queueId(const MediaItemPtr& item)
{
    return item->masterId().isNull() ? item->id() : item->masterId();
}

} // namespace

SidecarWriter::WriteOutcome SidecarWriter::composeSidecar(const VirtualMediaItem& entry, const Commit& commit,
                                                          const std::shared_ptr<Brackenfold::FileSystemWatcher>& watcher)
{
    MetaDataIO::SideCarReport report;
    switch (MetaDataIO::WriteSideCar(entry, watcher, commit, &report)) {
    case MetaDataIO::SideCarWritten:
        if (!report.setAsideAs.isEmpty())
            return { Written, SetAside, report.setAsideAs };
        return Written;
    case MetaDataIO::SideCarFailed:
    case MetaDataIO::SideCarNotWritten:
        // The damaged sidecar was moved aside all the same: that is told.
        if (!report.setAsideAs.isEmpty())
            return { Failed, SetAsideUnwritten, report.setAsideAs, report.error };
        return { Failed, NoTrouble, report.file, report.error };
    case MetaDataIO::SideCarUnreadable:
        return { Refused, Unreadable, report.file, report.error };
    case MetaDataIO::SideCarCannotExist:
        return { Refused, CannotExist, report.file, report.error };
    default:
        return Refused;
    }
}

SidecarWriter::SidecarWriter(std::shared_ptr<Brackenfold::FileSystemWatcher> watcher)
    : SidecarWriter(std::move(watcher), nullptr, composeSidecar)
{
    pool_.reset(new MediaItemsPool(QStringLiteral("SidecarWriterPool"), 1));
    MediaItemsPool* pool = pool_.get();
    resolver_ = [pool](const MediaItemPtr& item, bool* notLoaded) { return pool->itemAtFilePath(item, notLoaded); };
    requester_ = [pool](const MediaItemPtr& item) { return pool->requestItemAtFilePath(item); };
}

SidecarWriter::SidecarWriter(std::shared_ptr<Brackenfold::FileSystemWatcher> watcher, Resolver resolver,
                             WriteFunction write, Requester requester)
    : thread_(new QThread)
    , watcher_(std::move(watcher))
    , resolver_(std::move(resolver))
    , write_(std::move(write))
    , requester_(std::move(requester))
{
    qRegisterMetaType<MediaList>("MediaList");
    thread_->setObjectName(QStringLiteral("SidecarWriterThread"));
    moveToThread(thread_);
    connect(thread_, &QThread::started, this, &SidecarWriter::initialize);
    connect(thread_, &QThread::finished, this, &SidecarWriter::cleanup, Qt::DirectConnection);
    SidecarHold::install(this);
}

SidecarWriter::~SidecarWriter()
{
    SidecarHold::uninstall(this);
    if (thread_->isRunning()) {
        // A quit still writing gets its time; after that the batch ends with
        // the sidecar being written. The thread uses this object to the end,
        // so it is never left running.
        thread_->quit();
        if (!thread_->wait(static_cast<unsigned long>(stopWaitMs_))) {
            LogToConsole(QStringLiteral("SidecarWriter: the writer thread did not stop within %1 ms; the sidecars "
                                        "not yet written are left")
                             .arg(stopWaitMs_));
            thread_->requestInterruption();
            thread_->wait();
        }
    }
    delete thread_;
}

void SidecarWriter::start()
{
    thread_->start(QThread::InheritPriority);
}

void SidecarWriter::stopThread()
{
    thread_->requestInterruption();
    thread_->quit();
}

void SidecarWriter::quit()
{
    stopThread();
}

void SidecarWriter::wait()
{
    thread_->wait();
}

bool SidecarWriter::wait(int milliseconds)
{
    return thread_->wait(milliseconds < 0 ? ULONG_MAX : static_cast<unsigned long>(milliseconds));
}

bool SidecarWriter::isRunning() const
{
    return thread_->isRunning();
}

void SidecarWriter::initialize()
{
    timerId_ = startTimer(1000, Qt::CoarseTimer);
    // The program's writer: what the catalog holds and sidecars lack.
    if (pool_) {
        auto* owed = new OwedSidecars(this);
        connect(owed, &OwedSidecars::found, this, [this, owed](MediaList items) {
            writeOwed(items);
            endOwedLookUp();
            owed->deleteLater();
        });
        connect(owed, &OwedSidecars::abandoned, this, [this, owed] {
            endOwedLookUp();
            owed->deleteLater();
        });
        beginOwedLookUp();
        if (!owed->start()) {
            endOwedLookUp();
            delete owed;
            return;
        }
        owedLookUp_ = owed;
    }
}

void SidecarWriter::endOwedLookUp()
{
    int running = owedLookUps_.load();
    while (running > 0 && !owedLookUps_.compare_exchange_weak(running, running - 1)) {
    }
}

void SidecarWriter::writeOwed(const MediaList& items)
{
    // Counted with the enqueues: a quit posted meanwhile lets them in first.
    ++pendingEnqueues_;
    owedPosted_ += items.size();
    QMetaObject::invokeMethod(
        this,
        [this, items] {
            queueOwed(items);
            owedPosted_ -= items.size();
            --pendingEnqueues_;
        },
        Qt::QueuedConnection);
}

void SidecarWriter::queueOwed(const MediaList& items)
{
    MediaList notLoaded;
    MediaList missing;
    const QList<VirtualMediaItem> batch = resolve(items, &notLoaded, &missing);
    if (!batch.isEmpty())
        queue_.add(kRetryLane, batch);
    leaveOwed(missing, QStringLiteral("its item is not among those of its folder"));
    if (quitDeadline_ != 0) {
        // No folder loads while the catalog and the scanner stop.
        if (!notLoaded.isEmpty()) {
            LogToConsole(QStringLiteral("SidecarWriter: quitting; %1 owed sidecars whose folders are not in memory "
                                        "are not written in this run, the catalog still owes them and the next "
                                        "start writes them")
                             .arg(notLoaded.size()));
            owedLeft_ += notLoaded.size();
        }
        return;
    }
    owedNotLoaded_ << notLoaded;
    owedWaiting_ = owedNotLoaded_.size();
    askOwedFolders();
}

void SidecarWriter::queueOwedNowLoaded()
{
    if (owedNotLoaded_.isEmpty() && owedLoads_.isEmpty())
        return;
    MediaList still;
    MediaList missing;
    const QList<VirtualMediaItem> batch = resolve(owedNotLoaded_, &still, &missing);
    owedNotLoaded_ = still;
    owedWaiting_ = owedNotLoaded_.size();
    if (!batch.isEmpty())
        queue_.add(kRetryLane, batch);
    leaveOwed(missing, QStringLiteral("its item is not among those of its folder"));
    // The loads of folders now in memory are no longer needed.
    QSet<QString> waiting;
    for (const MediaItemPtr& item : qAsConst(owedNotLoaded_))
        waiting.insert(item->mediaFile().path().folder());
    for (auto it = owedLoads_.begin(); it != owedLoads_.end();) {
        if (!waiting.contains(it.key()) && !it->running)
            it = owedLoads_.erase(it);
        else
            ++it;
    }
}

void SidecarWriter::timeOwedFolderLoads(int elapsedMs)
{
    for (auto it = owedLoads_.begin(); it != owedLoads_.end(); ++it) {
        if (!it->running)
            continue;
        it->runningMs += elapsedMs;
        if (it->runningMs < kOwedFolderLoadWaitMs)
            continue;
        // Not waited on for ever: the folder is asked for again.
        LogToConsole(QStringLiteral("SidecarWriter: the load of %1 has not answered in %2 s; the sidecars owed there "
                                    "ask for it again")
                         .arg(it.key())
                         .arg(kOwedFolderLoadWaitMs / 1000));
        it->running = false;
        it->runningMs = 0;
        delete it->request.data();
    }
}

void SidecarWriter::askOwedFolders()
{
    // One load per folder: the items are only their files' paths here.
    QHash<QString, MediaItemPtr> folders;
    for (const MediaItemPtr& item : qAsConst(owedNotLoaded_)) {
        const QString folder = item->mediaFile().path().folder();
        if (!folders.contains(folder))
            folders.insert(folder, item);
    }
    MediaList givenUp;
    for (auto it = folders.cbegin(); it != folders.cend(); ++it) {
        OwedFolderLoad& load = owedLoads_[it.key()];
        if (load.running)
            continue;
        if (load.asked >= kOwedFolderLoads) {
            for (const MediaItemPtr& item : qAsConst(owedNotLoaded_)) {
                if (item->mediaFile().path().folder() == it.key())
                    givenUp << item;
            }
            owedLoads_.remove(it.key());
            continue;
        }
        PoolRequest* request = requester_ ? requester_(it.value()) : nullptr;
        ++load.asked;
        if (!request) {
            LogToConsole(QStringLiteral("SidecarWriter: the items of %1 cannot be loaded; the sidecars owed there "
                                        "wait for the folder")
                             .arg(it.key()));
            continue;
        }
        load.request = request;
        load.running = true;
        load.runningMs = 0;
        const QString folder = it.key();
        connect(request, &PoolRequest::done, this, [this, folder] { onOwedFolderLoadEnded(folder, true); });
        connect(request, &PoolRequest::failed, this, [this, folder] { onOwedFolderLoadEnded(folder, false); });
    }
    if (givenUp.isEmpty())
        return;
    for (const MediaItemPtr& item : qAsConst(givenUp))
        owedNotLoaded_.removeAll(item);
    owedWaiting_ = owedNotLoaded_.size();
    leaveOwed(givenUp, QStringLiteral("its folder did not load after %1 tries").arg(kOwedFolderLoads));
}

void SidecarWriter::onOwedFolderLoadEnded(const QString& folder, bool loaded)
{
    const auto it = owedLoads_.find(folder);
    if (it == owedLoads_.end() || !it->running)
        return;
    it->running = false;
    if (it->request)
        it->request->deleteLater();
    it->request.clear();
    if (!loaded)
        LogToConsole(QStringLiteral("SidecarWriter: the items of %1 could not be loaded; the sidecars owed there "
                                    "wait for the folder, which is asked for again")
                         .arg(folder));
    // What the load brought is written; a folder still not in memory is
    // asked for again at the next tick.
    queueOwedNowLoaded();
}

void SidecarWriter::leaveOwed(const MediaList& items, const QString& why)
{
    for (const MediaItemPtr& item : items) {
        ++owedLeft_;
        LogToConsole(QStringLiteral("SidecarWriter: the sidecar owed to %1 is not written in this run (%2); the "
                                    "catalog still owes it")
                         .arg(item->mediaFile().path().toString(), why));
    }
}

void SidecarWriter::markOwed(const QList<VirtualMediaItem>& entries)
{
    const auto pool = pool_ ? pool_->pool() : nullptr;
    if (!pool)
        return;
    // The items are the pool's, which other threads change under its item
    // lock: their files are copied under it, and told to the pool after.
    QList<MediaFile> unwritten;
    {
        QReadLocker locker(&PoolItemsLock::get());
        for (const VirtualMediaItem& entry : entries) {
            const MediaFile& file = entry.item()->mediaFile();
            if (!file.sidecarLastModified().isValid())
                unwritten << file;
        }
    }
    for (const MediaFile& file : qAsConst(unwritten))
        pool->updateSidecarFile(file, nothingWritten());
}

void SidecarWriter::noteWritten(const VirtualMediaItem& entry)
{
    const auto pool = pool_ ? pool_->pool() : nullptr;
    if (!pool)
        return;
    MediaFile file;
    MediaList refused;
    {
        QReadLocker locker(&PoolItemsLock::get());
        file = entry.item()->mediaFile();
        for (const MediaItemPtr& item : entry.items()) {
            if (item->mediaFile().sidecarValidity() == MediaFile::kSidecarRefused)
                refused << MediaItem::detachedCopy(item);
        }
    }
    // At once, not when the folder watcher hears of it: a sidecar in place
    // is owed nothing more, however the run ends.
    const QString sidecar =
        BFXmpPathInfo::xmpPathForVersion(file.path(), BFXmpPathInfo::XmpCurrentVersion).toString();
    const QDateTime written = QFileInfo(sidecar).lastModified().toUTC();
    if (written.isValid())
        pool->updateSidecarFile(file, written);
    // The sidecar a read refused is now the one just written.
    for (const MediaItemPtr& copy : qAsConst(refused)) {
        copy->mediaFile().setSidecarValidity(MediaFile::kValid);
        pool->updateMediaItemProperty(copy, MPR_SidecarValidity);
    }
}

void SidecarWriter::tellOwedLeft()
{
    // Found, but stopped before they were queued.
    const int posted = owedPosted_.exchange(0);
    if (posted > 0) {
        owedLeft_ += posted;
        LogToConsole(QStringLiteral("SidecarWriter: stopped before %1 owed sidecars found in the catalog were queued; "
                                    "the catalog still owes them and the next start writes them")
                         .arg(posted));
    }
    const int unanswered = owedLookUps_.exchange(0);
    if (unanswered > 0) {
        owedLookUpsLeft_ += unanswered;
        LogToConsole(QStringLiteral("SidecarWriter: stopped before the look-up of the sidecars the catalog owes had "
                                    "answered; none of them is written in this run, the catalog still owes them and "
                                    "the next start writes them"));
    }
    if (!owedNotLoaded_.isEmpty()) {
        LogToConsole(QStringLiteral("SidecarWriter: stopped while %1 owed sidecars wait for their folders to load; "
                                    "the catalog still owes them and the next start writes them")
                         .arg(owedNotLoaded_.size()));
        owedLeft_ += owedNotLoaded_.size();
        owedNotLoaded_.clear();
        owedWaiting_ = 0;
    }
}

void SidecarWriter::cleanup()
{
    tellOwedLeft();
    if (timerId_ != 0)
        killTimer(timerId_);
    timerId_ = 0;
    // Loads still unanswered can no longer reach this thread's loop, where
    // their requests would delete themselves.
    for (const ItemRequest& pending : qAsConst(itemRequests_))
        delete pending.request.data();
    itemRequests_.clear();
    for (const OwedFolderLoad& load : qAsConst(owedLoads_))
        delete load.request.data();
    owedLoads_.clear();
}

void SidecarWriter::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timerId_)
        return QObject::timerEvent(event);
    queueOwedNowLoaded();
    timeOwedFolderLoads(1000);
    askOwedFolders();
    sinceRoomCheckMs_ += 1000;
    if (sinceRoomCheckMs_ >= kRoomCheckMs) {
        sinceRoomCheckMs_ = 0;
        resumeWhereRoom();
    }
    writeBatch(queue_.takeDue(1000), false);
}

void SidecarWriter::enqueue(int lane, const MediaList& items)
{
    ++pendingEnqueues_;
    QMetaObject::invokeMethod(this, "internalEnqueue", Qt::QueuedConnection, Q_ARG(int, lane), Q_ARG(MediaList, items));
}

QList<VirtualMediaItem> SidecarWriter::resolve(const MediaList& items, MediaList* notLoaded, MediaList* missing) const
{
    QList<VirtualMediaItem> resolved;
    for (const MediaItemPtr& item : items) {
        if (!item || item->id().isNull())
            continue;
        bool unloaded = false;
        const VirtualMediaItem entry = resolver_(item, &unloaded);
        if (unloaded)
            *notLoaded << item;
        else if (entry.item() && !entry.item()->id().isNull())
            resolved << entry;
        else if (missing)
            *missing << item;
        else
            LogToConsole(QStringLiteral("SidecarWriter: %1 is not among the items of its folder; its sidecar is not "
                                        "written")
                             .arg(item->mediaFile().path().toString()));
    }
    return resolved;
}

void SidecarWriter::internalEnqueue(int ct, MediaList mis)
{
    queueItems(ct, mis);
    --pendingEnqueues_;
}

void SidecarWriter::queueItems(int lane, const MediaList& items)
{
    if (!itemRequests_.isEmpty()) {
        QSet<QString> paths;
        for (const MediaItemPtr& item : items) {
            if (item)
                paths.insert(item->mediaFile().path().toString());
        }
        for (ItemRequest& pending : itemRequests_) {
            if (paths.contains(pending.path))
                pending.superseded = true;
        }
    }
    MediaList notLoaded;
    const QList<VirtualMediaItem> batch = resolve(items, &notLoaded);
    markOwed(batch);
    if (!batch.isEmpty())
        queue_.add(lane, batch);
    for (const MediaItemPtr& item : qAsConst(notLoaded))
        requestItem(lane, item);
}

void SidecarWriter::requestItem(int lane, const MediaItemPtr& item)
{
    PoolRequest* request = requester_ ? requester_(item) : nullptr;
    if (!request) {
        LogToConsole(QStringLiteral("SidecarWriter: the items of %1 cannot be loaded; its sidecar is not written")
                         .arg(item->mediaFile().path().toString()));
        return;
    }
    ++pendingRequests_;
    const QString id = request->data().id().toString();
    itemRequests_.insert(id, ItemRequest{request, lane, item->mediaFile().path().toString()});
    connect(request, &PoolRequest::done, this, [this, id] { onPoolRequestDone(id); });
    connect(request, &PoolRequest::failed, this, [this, id] { onPoolRequestFailed(id); });
}

void SidecarWriter::onPoolRequestDone(QString id)
{
    const auto it = itemRequests_.find(id);
    if (it == itemRequests_.end())
        return;
    const ItemRequest pending = it.value();
    itemRequests_.erase(it);
    --pendingRequests_;
    const PRPVmi::Private* d = PRPVmi::of(pending.request->data());
    const VirtualMediaItem entry = d ? d->result() : VirtualMediaItem();
    if (entry.isValid()) {
        // The answer is a copy made when the load ended; the pool's own items,
        // now in memory, also hold any change made since (an undo). Without
        // them the copy serves only when nothing of the file was queued
        // since the load began: a later change (written already, or waiting)
        // must not be overwritten with older values.
        MediaList notLoaded;
        MediaList missing;
        const QList<VirtualMediaItem> live = resolve({ entry.item() }, &notLoaded, &missing);
        markOwed(live);
        if (!live.isEmpty())
            queue_.add(pending.lane, live);
        else if (!pending.superseded)
            queue_.add(pending.lane, { entry });
    } else if (!pending.superseded) {
        // The catalog still owes it: the next start writes it.
        LogToConsole(QStringLiteral("SidecarWriter: no item of %1 after its load; its sidecar is not written")
                         .arg(pending.path));
    }
    // The writer is done with it: a request answered otherwise than through
    // its own state change would stay, holding its item.
    pending.request->deleteLater();
}

void SidecarWriter::onPoolRequestFailed(QString id)
{
    const auto it = itemRequests_.find(id);
    if (it == itemRequests_.end())
        return;
    const QString path = it->path;
    it->request->deleteLater();
    itemRequests_.erase(it);
    --pendingRequests_;
    LogToConsole(QStringLiteral("SidecarWriter: the items of %1 could not be loaded; its sidecar is not written")
                     .arg(path));
}

void SidecarWriter::requestDump(const MediaList& items, bool wait)
{
    if (!wait) {
        QMetaObject::invokeMethod(this, "dump", Qt::QueuedConnection, Q_ARG(MediaList, items), Q_ARG(bool, false));
        return;
    }
    if (QThread::currentThread() == thread_ || !thread_->isRunning()) {
        // No event loop to wait on (or it is ours): write here and now.
        dump(items, true);
        return;
    }
    beginBlockingWrite();
    QMetaObject::invokeMethod(this, "dump", Qt::BlockingQueuedConnection, Q_ARG(MediaList, items), Q_ARG(bool, true));
    QMetaObject::invokeMethod(this, "endBlockingWrite", Qt::QueuedConnection);
}

void SidecarWriter::dump(MediaList mis, bool block)
{
    // The items are picked by id from what is queued and set aside, without a
    // look-up in the pool: a caller that waits here may hold a lock of the
    // pool's.
    QSet<QUuid> ids;
    for (const MediaItemPtr& item : qAsConst(mis)) {
        if (item && !item->id().isNull())
            ids.insert(queueId(item));
    }
    QHash<QUuid, VirtualMediaItem> merged;
    QList<VirtualMediaItem> queued;
    {
        QMutexLocker lock(&writeMutex_);
        if (ids.isEmpty()) {
            merged = deferred_;
            deferred_.clear();
        } else {
            for (const QUuid& id : qAsConst(ids)) {
                auto it = deferred_.find(id);
                if (it != deferred_.end()) {
                    merged.insert(it.key(), it.value());
                    deferred_.erase(it);
                }
            }
        }
    }
    if (ids.isEmpty()) {
        queued = queue_.takeAll();
    } else {
        queued = queue_.take(ids);
    }
    for (const VirtualMediaItem& entry : queued)
        merged.insert(entry.item()->id(), entry);
    writeBatch(merged.values(), block);
}

void SidecarWriter::beginBlockingWrite()
{
    QMutexLocker lock(&writeMutex_);
    ++blockingCount_;
}

void SidecarWriter::endBlockingWrite()
{
    QList<VirtualMediaItem> batch;
    {
        QMutexLocker lock(&writeMutex_);
        if (blockingCount_ > 0)
            --blockingCount_;
        if (blockingCount_ == 0) {
            batch = deferred_.values();
            deferred_.clear();
        }
    }
    writeBatch(batch, false);
}

void SidecarWriter::lockPath(const FilePathString& path)
{
    QMutexLocker lock(&writeMutex_);
    ++lockedPaths_[path];
}

bool SidecarWriter::unlockPath(const FilePathString& path)
{
    QMutexLocker lock(&writeMutex_);
    auto it = lockedPaths_.find(path);
    if (it == lockedPaths_.end())
        return false;
    if (--it.value() == 0)
        lockedPaths_.erase(it);
    return true;
}

void SidecarWriter::holdPath(const FilePathString& mediaPath)
{
    QMutexLocker lock(&writeMutex_);
    ++lockedPaths_[mediaPath];
    ++heldPaths_[mediaPath];
}

void SidecarWriter::releasePath(const FilePathString& mediaPath)
{
    // The writer's thread takes its events between batches: a write of the
    // path under way now has put its sidecar in place or been refused then.
    if (thread_->isRunning() && QThread::currentThread() != thread_) {
        QMetaObject::invokeMethod(this, [this, mediaPath] { endHold(mediaPath); }, Qt::QueuedConnection);
        return;
    }
    endHold(mediaPath);
}

void SidecarWriter::endHold(const FilePathString& mediaPath)
{
    MediaList refused;
    {
        QMutexLocker lock(&writeMutex_);
        const auto held = heldPaths_.find(mediaPath);
        if (held == heldPaths_.end())
            return;
        if (--held.value() == 0) {
            heldPaths_.erase(held);
            refused = refusedWhileHeld_.take(mediaPath);
        }
    }
    unlockPath(mediaPath);
    // A photo still there was not deleted after all: its sidecar still lacks
    // what was refused.
    if (!refused.isEmpty() && QFileInfo::exists(mediaPath.toString()))
        queueItems(kRetryLane, refused);
}

void SidecarWriter::noteRefused(const FilePathString& path, const MediaItemPtr& item)
{
    if (!heldPaths_.contains(path))
        return;
    MediaList& refused = refusedWhileHeld_[path];
    if (!refused.contains(item))
        refused << item;
}

MediaList SidecarWriter::unlockedItems(const MediaList& items) const
{
    QMutexLocker lock(&writeMutex_);
    MediaList unlocked;
    for (const MediaItemPtr& item : items) {
        if (item && !lockedPaths_.contains(item->mediaFile().path()))
            unlocked << item;
    }
    return unlocked;
}

SidecarWriter::WriteOutcome SidecarWriter::writeOne(const VirtualMediaItem& entry)
{
    const FilePathString path = entry.item()->mediaFile().path();
    const MediaItemPtr item = entry.item();
    // Taken before the copy: a change made while the sidecar is composed and
    // written stays newer than the sidecar's time, so a run that ends before
    // the next write still finds it owed.
    const QDateTime state = QDateTime::currentDateTimeUtc();
    const Commit commit = [this, path, item, state](const std::function<bool()>& swapIn) {
        QMutexLocker lock(&writeMutex_);
        if (lockedPaths_.contains(path)) {
            noteRefused(path, item);
            return false;
        }
        if (!swapIn())
            return false;
        stampSidecar(path, state);
        return true;
    };
    return write_(detached(entry), commit, watcher_);
}

void SidecarWriter::writeBatch(QList<VirtualMediaItem> batch, bool block)
{
    if (batch.isEmpty())
        return;
    writing_ = true;
    while (!batch.isEmpty()) {
        if (thread_->isInterruptionRequested()) {
            LogToConsole(QStringLiteral("SidecarWriter: stopped with %1 sidecars not written").arg(batch.size()));
            break;
        }
        const VirtualMediaItem entry = batch.first();
        const QUuid id = entry.item() ? entry.item()->id() : QUuid();
        if (id.isNull()) {
            batch.removeFirst();
            continue;
        }
        const QString path = pathText(entry);
        setStatusLine(QStringLiteral("Writing bulk. Size: %1. Trying to write: %2").arg(batch.size()).arg(path));

        bool locked = false;
        {
            QMutexLocker lock(&writeMutex_);
            if (!block && blockingCount_ != 0) {
                // A caller waits for its own items: set the rest aside.
                for (const VirtualMediaItem& rest : qAsConst(batch))
                    deferred_.insert(rest.item()->id(), rest);
                batch.clear();
                setStatusLine(QStringLiteral("Writing bulk. Size: 0. Written: %1 Success: No").arg(path));
                break;
            }
            locked = lockedPaths_.contains(entry.item()->mediaFile().path());
            if (locked)
                noteRefused(entry.item()->mediaFile().path(), entry.item());
        }
        batch.removeFirst();
        // Never a silent skip: the lock's owner queues it again as its
        // change ends, where that leaves a photo.
        if (locked)
            LogToConsole(QStringLiteral("SidecarWriter: the sidecar of %1 is not written now: its file is being "
                                        "moved, deleted or updated")
                             .arg(path));
        if (!locked && !sidecarFolderWritable(entry.item()->mediaFile().path())) {
            // A read-only folder: its edits stay in the catalog, said once,
            // in the log and in the window, with the system's reason.
            const int error = errno;
            const QString folder = entry.item()->mediaFile().path().folder();
            if (!readOnlyFolders_.contains(folder)) {
                readOnlyFolders_.insert(folder);
                LogToConsole(QStringLiteral("SidecarWriter: %1 is read-only (%2); sidecars are not written there, "
                                            "the edits stay in the catalog")
                                 .arg(folder, QString::fromLocal8Bit(std::strerror(error))));
                emit sidecarTrouble(ReadOnly, path, QDir::cleanPath(folder), error);
            }
            ++readOnly_;
            retried_.remove(id);
            continue;
        }
        const WriteOutcome outcome = locked ? WriteOutcome(Refused) : writeOne(entry);
        const WriteResult result = outcome.result;
        const bool success = result == Written;
        if (success) {
            waitingForRoom_.remove(id);
            noteWritten(entry);
        }
        if (outcome.trouble != NoTrouble)
            tell(outcome, path);
        if (success || locked) {
            retried_.remove(id);
        } else if (outcome.trouble != NoTrouble && outcome.trouble != SetAsideUnwritten) {
            // No try mends it; the catalog keeps the changes and still owes
            // the sidecar, which the next start tries again.
            retried_.remove(id);
            LogToConsole(QStringLiteral("SidecarWriter: the sidecar of %1 is not written (%2: %3); the changes stay "
                                        "in the catalog")
                             .arg(path, outcome.file, QString::fromLocal8Bit(std::strerror(outcome.error))));
        } else if (result == Failed && waitForRoom(entry)) {
            retried_.remove(id);
        } else if (result == Failed && !retried_.contains(id)) {
            retried_.insert(id);
            queue_.add(kRetryLane, {entry});
            LogToConsole(QStringLiteral("SidecarWriter: writing the sidecar of %1 failed; it is tried once more").arg(path));
        } else if (!locked) {
            retried_.remove(id);
            ++failures_;
            LogToConsole(QStringLiteral("SidecarWriter: writing the sidecar of %1 failed again; it is not written").arg(path));
        }
        setStatusLine(QStringLiteral("Writing bulk. Size: %1. Written: %2 Success: %3")
                          .arg(batch.size())
                          .arg(path, success ? QStringLiteral("Yes") : QStringLiteral("No")));
    }
    writing_ = false;
}

bool SidecarWriter::waitForRoom(const VirtualMediaItem& entry)
{
    const QString folder = nearestSidecarFolder(mediaPathOf(entry));
    const qint64 room = freeBytes(folder);
    if (room < 0 || room >= kRoomBytes)
        return false;
    waitingForRoom_.insert(entry.item()->id(), entry);
    waitingForRoomCount_ = waitingForRoom_.size();
    if (!fullFolders_.contains(folder)) {
        fullFolders_.insert(folder);
        LogToConsole(QStringLiteral("SidecarWriter: the disk holding %1 is full; its sidecars are written once there "
                                    "is room again (the changes stay in the catalog)")
                         .arg(folder));
        // Told again only when this disk fills again after it had room.
        emit sidecarTrouble(DiskFull, pathText(entry), QDir::cleanPath(mediaPathOf(entry).folder()), ENOSPC);
    }
    return true;
}

void SidecarWriter::tell(const WriteOutcome& outcome, const QString& photo)
{
    const QString key = QStringLiteral("%1 %2").arg(outcome.trouble).arg(outcome.file);
    // Each set-aside has a backup of its own, and is told.
    if (outcome.trouble != SetAside && outcome.trouble != SetAsideUnwritten && told_.contains(key))
        return;
    told_.insert(key);
    emit sidecarTrouble(outcome.trouble, photo, outcome.file, outcome.error);
}

void SidecarWriter::resumeWhereRoom()
{
    if (waitingForRoom_.isEmpty())
        return;
    QHash<QString, bool> roomIn;
    QList<VirtualMediaItem> resumed;
    for (auto it = waitingForRoom_.begin(); it != waitingForRoom_.end();) {
        const QString folder = nearestSidecarFolder(mediaPathOf(it.value()));
        auto known = roomIn.find(folder);
        if (known == roomIn.end())
            known = roomIn.insert(folder, freeBytes(folder) >= kRoomBytes);
        if (known.value()) {
            resumed << it.value();
            it = waitingForRoom_.erase(it);
        } else {
            ++it;
        }
    }
    waitingForRoomCount_ = waitingForRoom_.size();
    if (resumed.isEmpty())
        return;
    for (auto it = roomIn.cbegin(); it != roomIn.cend(); ++it) {
        if (it.value())
            fullFolders_.remove(it.key());
    }
    LogToConsole(QStringLiteral("SidecarWriter: there is room again for %1 sidecars that waited; they are written now")
                     .arg(resumed.size()));
    queue_.add(kRetryLane, resumed);
}

void SidecarWriter::internalQuit()
{
    // Posted enqueues run first, and loads of items get a bounded time to
    // bring them.
    if (quitDeadline_ == 0)
        quitDeadline_ = QDateTime::currentMSecsSinceEpoch() + qMax(0, stopWaitMs_);
    const bool loading = pendingRequests_.load() != 0;
    if (pendingEnqueues_.load() != 0) {
        QMetaObject::invokeMethod(this, "internalQuit", Qt::QueuedConnection);
        return;
    }
    // A look-up of owed sidecars can take long on a big catalog: the quit
    // does not wait for it.
    const int unanswered = owedLookUps_.exchange(0);
    if (unanswered > 0) {
        owedLookUpsLeft_ += unanswered;
        if (owedLookUp_) {
            owedLookUp_->letGo();
            owedLookUp_->deleteLater();
        }
        LogToConsole(QStringLiteral("SidecarWriter: quitting while the look-up of the sidecars the catalog owes is "
                                    "still running; it is let go, the catalog still owes them and the next start "
                                    "writes them"));
    }
    if (loading && QDateTime::currentMSecsSinceEpoch() < quitDeadline_) {
        QTimer::singleShot(kQuitPollMs, this, &SidecarWriter::internalQuit);
        return;
    }
    if (pendingRequests_.load() != 0)
        LogToConsole(QStringLiteral("SidecarWriter: quitting with %1 item loads unanswered; their sidecars are not "
                                    "written")
                         .arg(pendingRequests_.load()));
    int refused = 0;
    {
        QMutexLocker lock(&writeMutex_);
        lockedPaths_.clear();
        heldPaths_.clear();
        // Still held: their deletes are under way, and a sidecar written now
        // would stand beside a photograph that goes. The catalog keeps
        // their edits.
        refused = refusedWhileHeld_.size();
        refusedWhileHeld_.clear();
    }
    if (refused > 0)
        LogToConsole(QStringLiteral("SidecarWriter: quitting while %1 photographs are being deleted; their "
                                    "sidecars are not written")
                         .arg(refused));
    if (!waitingForRoom_.isEmpty())
        LogToConsole(QStringLiteral("SidecarWriter: quitting while %1 sidecars wait for room on a full disk; the "
                                    "catalog keeps their changes and the next start writes them")
                         .arg(waitingForRoom_.size()));
    // Owed sidecars whose folders came meanwhile are written too; the rest
    // stay owed.
    queueOwedNowLoaded();
    if (!owedNotLoaded_.isEmpty()) {
        LogToConsole(QStringLiteral("SidecarWriter: quitting while %1 owed sidecars wait for their folders to load; "
                                    "the catalog still owes them and the next start writes them")
                         .arg(owedNotLoaded_.size()));
        owedLeft_ += owedNotLoaded_.size();
        owedNotLoaded_.clear();
        owedWaiting_ = 0;
    }
    // Everything queued and set aside, then the one retry of what failed.
    dump(MediaList(), true);
    if (!queue_.isEmpty())
        dump(MediaList(), true);
    stopThread();
}
