#include "MediaItemsPoolPrivate.h"

#include "DBConnection.h"
#include "DBManager.h"
#include "DBOp.h"
#include "DBOpMoveAllMediaItems.h"
#include "DBOpMoveAllParamsType.h"
#include "DBOpDeleteVirtualPathsParamsType.h"
#include "DBOpsBuffer.h"
#include "DBOpsUncommitedCache.h"
#include "DBThread.h"
#include "ImageMediaItem.h"
#include "LogToConsole.h"
#include "VirtualPathPropertyFilter.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsPool.h"
#include "MediaItemsPoolLoader.h"
#include "MediaItemsUpdaterPrivate.h"
#include "MediaItemsWatcher.h"
#include "PoolItemsLock.h"
#include "PoolRequest.h"
#include "VirtualPathsPoolPrivate.h"

#include <QDebug>
#include <QMap>
#include <QDeadlineTimer>
#include <QMetaObject>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <map>
#include <utility>

namespace {

constexpr int kHashLoadRetries = 3;
constexpr int kHashLoadRetryMs = 1000;

// The items of one file the folder pool holds; empty when it holds none or
// its folder is not in memory.
MediaList heldFileItems(const FolderKeyOrderedPool& pool, const FilePathString& path)
{
    MediaList items;
    pool.fileItems(&items, path);
    return items;
}

// Deleted on their own thread while it runs. A thread that has ended (the
// scanner thread that first asked for the pool, say) runs no deferred delete
// any more, and nothing of the object can run there either.
void deleteWhereItLives(QObject* object)
{
    QThread* home = object->thread();
    if (!home || home == QThread::currentThread() || home->isFinished())
        delete object;
    else
        object->deleteLater();
}

VirtualPath folderPath(const QString& folder)
{
    return VirtualPath::parseFolder(folder);
}

// A load of one folder's items (and with recursive, those below it).
MediaItemsRequest folderLoad(const QString& folder, bool recursive,
                             int priority = MediaItemsRequest::DefaultRequestPriority)
{
    return MediaItemsRequest(folder, recursive, priority);
}

MediaItemPtr copyOf(const MediaItemPtr& item)
{
    QReadLocker locker(&PoolItemsLock::get());
    return MediaItem::detachedCopy(item);
}

FolderStringList toFolderList(const QStringList& folders)
{
    FolderStringList list;
    for (const QString& folder : folders)
        list << FolderString(folder);
    return list;
}

QStringList toStringList(const FolderStringList& folders)
{
    QStringList list;
    for (const FolderString& folder : folders)
        list << folder.toString();
    return list;
}

// Sidecar time, scanner version and sidecar validity: what the catalog's
// sidecar change writes.
bool sidecarFieldsDiffer(const MediaFile& a, const MediaFile& b)
{
    return a.sidecarLastModified() != b.sidecarLastModified() || a.scannerVersion() != b.scannerVersion()
        || a.sidecarValidity() != b.sidecarValidity();
}

// A read of a file that could not take its sidecar (damaged, unreadable)
// has the photograph's own values alone. Over a file read before, the
// catalog holds what the user set, which that sidecar could not take: the
// read brings only the file's record and the sidecar's state, and the
// sidecar's time stays the catalog's, so that the sidecar is still owed.
bool readPassedOverSidecar(const MediaFile& held, const MediaFile& read)
{
    return read.sidecarValidity() == MediaFile::kSidecarRefused && !held.hash().isNull();
}

MediaFile recordOverRefusedSidecar(const MediaFile& held, const MediaFile& read, bool withFile)
{
    MediaFile record = withFile ? read : held;
    record.setSidecarLastModified(held.sidecarLastModified());
    record.setSidecarValidity(MediaFile::kSidecarRefused);
    return record;
}

// The file's items as the catalog has them, with the read's record.
VirtualMediaItem keptOverRefusedSidecar(const VirtualMediaItem& held, const MediaFile& record)
{
    MediaList kept;
    for (const MediaItemPtr& item : held.items()) {
        MediaItemPtr copy = item->deepCopy();
        copy->setMediaFile(record);
        kept << copy;
    }
    return VirtualMediaItem(kept);
}

// The items of one file with its master in front, as VirtualMediaItem takes them.
MediaList masterFirst(MediaList items)
{
    std::stable_partition(items.begin(), items.end(), [](const MediaItemPtr& item) { return item->isMaster(); });
    return items;
}

} // namespace

MediaItemsPoolPrivate::MediaItemsPoolPrivate(const std::shared_ptr<DBThread>& thread)
    : m_dbThread(thread)
    , m_catalogGeneration(DBManager::catalogGeneration())
    , m_loader(new MediaItemsPoolLoader(thread, m_ids, this))
    , m_updater(new MediaItemsUpdaterPrivate)
    , m_virtualPathsUpdater(new VirtualPathsUpdaterPrivate)
    , m_mediaFiles(std::make_unique<MediaFilesPoolPrivate>())
    , m_dbOpsBuffer(new DBOpsBuffer(m_ids, this))
    , m_uncommittedCache(new DBOpsUncommitedCache(1, this))
    , m_pendingUpdatesTimer(new QTimer(this))
{
    s_noDatabase = false;
    m_pendingUpdatesTimer->setSingleShot(true);
    m_pendingUpdatesTimer->setInterval(kPendingUpdatesMs);
    m_pendingClock.start();
    connect(m_pendingUpdatesTimer, &QTimer::timeout, this, &MediaItemsPoolPrivate::processPendingUpdatesTimeout);

    // The changed-items slot takes the list by its own spelling: a call by
    // name finds the type under it.
    qRegisterMetaType<QList<std::pair<MediaItemPtr, MediaItemPtr>>>("QList<std::pair<MediaItemPtr,MediaItemPtr>>");

    // The item halves run on the updater's thread, right after its do signal.
    const auto direct = Qt::DirectConnection;
    using U = MediaItemsUpdaterPrivate;
    using P = MediaItemsPoolPrivate;
    // What one callback queues is one user action: no batch of the buffer
    // is cut inside it, however long its change notices take.
    const auto whole = [this](auto callback) {
        return [this, callback](auto&&... args) {
            m_dbOpsBuffer->beginOperation();
            (this->*callback)(std::forward<decltype(args)>(args)...);
            m_dbOpsBuffer->endOperation();
        };
    };
    connect(m_updater, &U::doAddMediaItems, this, whole(&P::addMediaItemsCallback), direct);
    connect(m_updater, &U::doDelMediaItems, this, whole(&P::delMediaItemsCallback), direct);
    connect(m_updater, &U::doPurgeMediaItems, this, whole(&P::purgeMediaItemsCallback), direct);
    connect(m_updater, &U::doMoveMediaItems, this, whole(&P::moveMediaItemsCallback), direct);
    connect(m_updater, &U::doRestoreMediaItem, this, whole(&P::restoreMediaItemCallback), direct);
    connect(m_updater, &U::doUpdateMediaItem, this, whole(&P::updateMediaItemCallback), direct);
    connect(m_updater, &U::doCopyMediaItem, this, whole(&P::copyMediaItemCallback), direct);
    connect(m_updater, &U::doUpdateSidecarFile, this, whole(&P::updateSidecarFileCallback), direct);
    connect(m_updater, &U::doDelFolder, this, whole(&P::delFolderCallback), direct);
    connect(m_updater, &U::doMoveFolder, this, whole(&P::moveFolderCallback), direct);
    connect(m_updater, &U::doUpdateMediaItemProperty, this, whole(&P::updateMediaItemPropertyCallback), direct);
    connect(m_updater, &U::doUpdateChangedMediaItems, this, whole(&P::updateChangedMediaItemsCallback), direct);
    connect(m_updater, &U::doFillMediaItem, this, whole(&P::fillMediaItemCallback), direct);
    connect(m_updater, &U::doProcessRequest, this, whole(&P::processRequestCallback), direct);
    connect(m_updater, &U::doPrepareDeleteFolder, this, whole(&P::prepareFolderDeleteCallback), direct);
    connect(m_updater, &U::doPrepareDeleteFile, this, whole(&P::prepareFileDeleteCallback), direct);
    connect(m_updater, &U::doPrepareMediaItemsFilePath, this, whole(&P::prepareMediaItemsFilePathCallback), direct);
    connect(m_updater, &U::doPrepareMediaItemsPath, this, whole(&P::prepareMediaItemsPathCallback), direct);
    connect(m_updater, &U::doFileAboutToBeDeleted, this, whole(&P::fileAboutToBeDeletedCallback), direct);
    connect(m_updater, &U::doFolderAboutToBeDeleted, this, whole(&P::folderAboutToBeDeletedCallback), direct);
    connect(m_updater, &U::doMediaItemsFilePathAboutToChange, this, whole(&P::mediaItemsFilePathAboutToChangeCallback), direct);
    connect(m_updater, &U::doMediaItemsPathAboutToChange, this, whole(&P::mediaItemsPathAboutToChangeCallback), direct);
    connect(m_updater, &U::doFileDeleted, this, whole(&P::fileDeletedCallback), direct);
    connect(m_updater, &U::doFolderDeleted, this, whole(&P::folderDeletedCallback), direct);
    connect(m_updater, &U::doMediaItemsFilePathChanged, this, whole(&P::mediaItemsFilePathChangedCallback), direct);
    connect(m_updater, &U::doMediaItemsPathChanged, this, whole(&P::mediaItemsPathChangedCallback), direct);
    connect(m_virtualPathsUpdater, &VirtualPathsUpdaterPrivate::doProcessRequest, this,
            whole(&P::processRequestCallback), direct);
    connect(m_virtualPathsUpdater, &VirtualPathsUpdaterPrivate::doUpdateVPSForAdded, this,
            whole(&P::updateVPSForAddedCallback), direct);
    connect(m_virtualPathsUpdater, &VirtualPathsUpdaterPrivate::doUpdateVPSForChanged, this,
            whole(&P::updateVPSForChangedCallback), direct);
    connect(m_virtualPathsUpdater, &VirtualPathsUpdaterPrivate::doUpdateVPSForDeleted, this,
            whole(&P::updateVPSForDeletedCallback), direct);

    const auto queued = Qt::QueuedConnection;
    connect(this, &MediaItemsPoolPrivate::prepareAddMediaItems, m_updater, &MediaItemsUpdaterPrivate::prepareAddMediaItems, queued);
    connect(this, &MediaItemsPoolPrivate::prepareDelMediaItems, m_updater, &MediaItemsUpdaterPrivate::prepareDelMediaItems, queued);
    connect(this, &MediaItemsPoolPrivate::preparePurgeMediaItems, m_updater, &MediaItemsUpdaterPrivate::preparePurgeMediaItems, queued);
    connect(this, &MediaItemsPoolPrivate::prepareMoveMediaItems, m_updater, &MediaItemsUpdaterPrivate::prepareMoveMediaItems, queued);
    connect(this, &MediaItemsPoolPrivate::prepareRestoreMediaItem, m_updater,
            &MediaItemsUpdaterPrivate::prepareRestoreMediaItem, queued);
    connect(this, &MediaItemsPoolPrivate::prepareUpdateSidecarFile, m_updater,
            &MediaItemsUpdaterPrivate::prepareUpdateSidecarFile, queued);
    connect(this, &MediaItemsPoolPrivate::prepareUpdateMediaItem, m_updater, &MediaItemsUpdaterPrivate::prepareUpdateMediaItem, queued);
    connect(this, &MediaItemsPoolPrivate::prepareUpdateMediaItemProperty, m_updater,
            &MediaItemsUpdaterPrivate::prepareUpdateMediaItemProperty, queued);
    connect(this, &MediaItemsPoolPrivate::prepareCopyMediaItem, m_updater, &MediaItemsUpdaterPrivate::prepareCopyMediaItem, queued);
    connect(this, &MediaItemsPoolPrivate::prepareFillMediaItem, m_updater, &MediaItemsUpdaterPrivate::prepareFillMediaItem, queued);
    connect(this, &MediaItemsPoolPrivate::prepareDelFolder, m_updater, &MediaItemsUpdaterPrivate::prepareDelFolder, queued);
    connect(this, &MediaItemsPoolPrivate::prepareMoveFolder, m_updater, &MediaItemsUpdaterPrivate::prepareMoveFolder, queued);

    connect(m_dbOpsBuffer, &DBOpsBuffer::dbOpStarted, this, &MediaItemsPoolPrivate::onDBOpStarted);
    connect(m_dbOpsBuffer, &DBOpsBuffer::dbOpDone, this, &MediaItemsPoolPrivate::onDBOpDone);
    connect(m_dbOpsBuffer, &DBOpsBuffer::written, this, [this] { answerWrittenWaiters(); });
    connect(m_uncommittedCache, &DBOpsUncommitedCache::filteredIns, this, &MediaItemsPoolPrivate::onFilteredIns, queued);
    connect(m_uncommittedCache, &DBOpsUncommitedCache::filteredOuts, this, &MediaItemsPoolPrivate::onFilteredOuts, queued);
    m_uncommittedCache->setEnabled(true);
    connect(this, &MediaItemsPoolPrivate::watchDynamicVirtualPath, m_uncommittedCache,
            &DBOpsUncommitedCache::watchDynamicVirtualPath, queued);

    // The loader's results arrive on the database thread.
    connect(m_loader, &MediaItemsPoolLoader::hashesLoadFinished, this, &MediaItemsPoolPrivate::onHashesLoadFinished, direct);
    connect(m_loader, &MediaItemsPoolLoader::virtualPathLoaded, this, &MediaItemsPoolPrivate::onVirtualPathLoaded, direct);
    connect(m_loader, &MediaItemsPoolLoader::virtualPathLoadFinished, this, &MediaItemsPoolPrivate::onVirtualPathLoadFinished, direct);
    connect(m_loader, &MediaItemsPoolLoader::aboutToProcessRequest, this,
            &MediaItemsPoolPrivate::onAboutToProcessLoadRequest, direct);
    connect(m_loader, &MediaItemsPoolLoader::requestProcessed, this, &MediaItemsPoolPrivate::onLoadRequestProcessed, direct);
    connect(m_loader, &MediaItemsPoolLoader::requestAbandoned, this, &MediaItemsPoolPrivate::onLoadRequestAbandoned, direct);
    connect(m_loader, &MediaItemsPoolLoader::mediaFoldersLoadFinished, this,
            &MediaItemsPoolPrivate::onMediaFoldersLoadFinished, direct);
    connect(m_loader, &MediaItemsPoolLoader::mediaFilesLoadFinished, this,
            &MediaItemsPoolPrivate::onMediaFilesLoadFinished, direct);
    connect(m_loader, &MediaItemsPoolLoader::searchMediaItemsFinished, this,
            &MediaItemsPoolPrivate::onSearchMediaItemsFinished, direct);
    connect(m_loader, &MediaItemsPoolLoader::virtualPathsLoadFinished, this,
            &MediaItemsPoolPrivate::onVirtualPathsLoadFinished, direct);
    connect(m_loader, &MediaItemsPoolLoader::aboutToLoadVirtualPath, this, &MediaItemsPoolPrivate::onAboutToLoadVirtualPath,
            direct);

    if (thread) {
        if (!thread->isRunning())
            thread->setController(this);
        moveToThread(thread.get());
        // No edit starts after this: its rows would reach the catalog no more.
        connect(thread.get(), &DBThread::aboutToFinish, this, [this] { closeEdits(); flushChanges(); }, direct);
        connect(thread.get(), &QThread::finished, this, &MediaItemsPoolPrivate::cleanup, direct);
        QMetaObject::invokeMethod(this, [this] { startUp(); }, Qt::QueuedConnection);
        thread->start(QThread::InheritPriority);
    } else {
        LogToConsole(QStringLiteral("MediaItemsPoolPrivate: made without a database thread; nothing is loaded or written."));
    }
    // Whatever is pending is written before the catalog closes.
    m_flushRegistration = DBManager::addPendingWritesFlush([this] { waitForFlush(); });
}

MediaItemsPoolPrivate::~MediaItemsPoolPrivate()
{
    DBManager::removePendingWritesFlush(m_flushRegistration);
    deleteWhereItLives(m_updater);
    deleteWhereItLives(m_virtualPathsUpdater);
}

void MediaItemsPoolPrivate::setPendingUpdatesInterval(int ms)
{
    QMetaObject::invokeMethod(m_pendingUpdatesTimer, [this, ms] {
        m_pendingUpdatesTimer->setInterval(ms);
        m_pendingDeadline.setQuietMs(ms);
    }, QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection);
}

void MediaItemsPoolPrivate::setPendingUpdatesCap(int ms)
{
    QMetaObject::invokeMethod(m_pendingUpdatesTimer, [this, ms] { m_pendingDeadline.setCapMs(ms); },
                              QThread::currentThread() == thread() ? Qt::DirectConnection : Qt::BlockingQueuedConnection);
}

void MediaItemsPoolPrivate::startUp()
{
    auto thread = m_dbThread.lock();
    if (!thread || !thread->connection())
        return;
    // The catalog's ids first; its keyword and collection paths go to the
    // virtual-path store, where the store's clients see them. They are read
    // here, not queued: an operation that runs on this thread before a
    // queued read (a keyword added at once) would hand out ids the catalog
    // already has.
    m_loader->processRequest(MediaItemsRequest(MediaItemsRequest::LoadDbIds, MediaItemsRequest::PromptRequestPriority));
    // The counts come before any client's request, a prompt one as well.
    m_loader->enqueueRequest(MediaItemsRequest(MediaItemsRequest::LoadHashes, MediaItemsRequest::PromptRequestPriority));
}

bool MediaItemsPoolPrivate::isOwnerThread() const
{
    return QThread::currentThread() == m_updater->thread();
}

MediaList MediaItemsPoolPrivate::handOut(const MediaList& items) const
{
    return isOwnerThread() ? items : detachedCopies(items);
}

MediaList MediaItemsPoolPrivate::detachedCopies(const MediaList& items)
{
    MediaList copies;
    copies.reserve(items.size());
    for (const MediaItemPtr& item : items)
        copies << copyOf(item);
    return copies;
}

void MediaItemsPoolPrivate::dumpPool()
{
    QReadLocker locker(&m_foldersLock);
    for (const QString& key : m_folderPool.keys())
        qDebug() << key << m_folderPool.state(key) << m_folderPool.items(key, false).size();
}

int MediaItemsPoolPrivate::folderChangeCount(const QString& folder) const
{
    QReadLocker locker(&m_foldersLock);
    return m_folderPool.changeCount(toFolderPath(folder));
}

// Reading ---------------------------------------------------------------

QPair<MediaList, bool> MediaItemsPoolPrivate::folderMediaItems(const QString& folder, bool recursive, bool urgent,
                                                               MediaItemsWatcher* watcher)
{
    if (folder == MediaItemsWatcher::allFolders()) {
        // Every item held now; later additions reach the watcher.
        QReadLocker locker(&m_foldersLock);
        const MediaList all = m_folderPool.items(QStringLiteral("/"), true);
        watch(watcher, folderPath(folder), false, false);
        return { handOut(all), false };
    }
    const QString key = toFolderPath(folder);
    MediaList items;
    bool loading = false;
    {
        // Copies for another thread are taken while the pool's callbacks
        // cannot change the items.
        QReadLocker locker(&m_foldersLock);
        loading = m_folderPool.items(key, recursive, &items);
        items = handOut(items);
        watch(watcher, folderPath(key), recursive, loading);
    }
    if (loading)
        queueLoad(key, recursive, urgent);
    return { items, loading };
}

bool MediaItemsPoolPrivate::loadFolder(const QString& folder, bool recursive, bool urgent, MediaItemsWatcher* watcher)
{
    const QString key = toFolderPath(folder);
    bool loading = false;
    {
        QReadLocker locker(&m_foldersLock);
        loading = m_folderPool.needsLoad(key, recursive);
        watch(watcher, folderPath(key), recursive, loading);
    }
    if (loading)
        queueLoad(key, recursive, urgent);
    return loading;
}

QPair<MediaFileList, bool> MediaItemsPoolPrivate::folderMediaFiles(const QString& folder, MediaItemsWatcher* watcher)
{
    const QString key = toFolderPath(folder);
    MediaFileList files;
    bool loading = false;
    {
        QReadLocker locker(&m_foldersLock);
        loading = m_folderPool.mediaFiles(key, false, &files);
        watch(watcher, folderPath(key), false, loading);
    }
    if (loading)
        queueLoad(key, false, false);
    return { files, loading };
}

QPair<QStringList, bool> MediaItemsPoolPrivate::subfolders(const QString& folder, MediaItemsWatcher* watcher)
{
    // Memory answers with the keys of the subtree that hold files, as the
    // catalog lists them. Only a tree held deep is known whole: for any
    // other the catalog's list is read too (one query, no load of the
    // tree), so that a folder the catalog holds is never missed.
    const QString key = toFolderPath(folder);
    QStringList folders;
    bool loading = false;
    {
        QReadLocker locker(&m_foldersLock);
        const bool unknown = m_folderPool.subfoldersWithFiles(key, &folders);
        loading = unknown || m_folderPool.needsLoad(key, true);
        watch(watcher, folderPath(key), false, loading);
        if (loading) {
            m_loader->enqueueRequest(
                MediaItemsRequest(MediaItemsRequest::GetMediaFolders, key, MediaItemsRequest::DefaultRequestPriority));
        }
    }
    return { folders, loading };
}

MediaFile MediaItemsPoolPrivate::mediaFile(const FilePathString& path, bool& notLoaded)
{
    // A folder names no file: nothing to load for it.
    if (path.fileName().isEmpty()) {
        notLoaded = false;
        return MediaFile();
    }
    QReadLocker locker(&m_foldersLock);
    if (!m_folderPool.isInMemory(path.folder())) {
        notLoaded = true;
        return MediaFile();
    }
    notLoaded = false;
    return m_folderPool.file(path);
}

bool MediaItemsPoolPrivate::takesLoad(const QString& key, bool recursive, int priority)
{
    QMutexLocker locker(&m_loadsMutex);
    const auto queued = m_loadingFolders.constFind({ key, recursive });
    if (queued != m_loadingFolders.constEnd() && queued.value() <= priority)
        return false;
    // A more urgent ask than the one waiting goes ahead of it, so a folder
    // the user opens does not wait behind the background loads; the slower
    // request finds the folder held when its turn comes and is dropped.
    m_loadingFolders.insert({ key, recursive }, priority);
    return true;
}

void MediaItemsPoolPrivate::queueLoad(const QString& folder, bool recursive, bool urgent)
{
    const int priority = urgent ? MediaItemsRequest::PromptRequestPriority : MediaItemsRequest::DefaultRequestPriority;
    // Keyed as the loader gives the folder back.
    const MediaItemsRequest request = folderLoad(folder, recursive, priority);
    if (!takesLoad(request.folder(), recursive, priority))
        return;
    m_loader->enqueueRequest(request);
}

// Load results (database thread) -----------------------------------------

void MediaItemsPoolPrivate::onHashesLoadFinished(MediaItemsRequest req, QHash<QUuid, int> hashes, bool success)
{
    if (!success) {
        // Without the counts every hash would read as unique: try again.
        if (++m_hashLoadTries <= kHashLoadRetries)
            QTimer::singleShot(kHashLoadRetryMs, this, [this, req] { m_loader->enqueueRequest(req); });
        return;
    }
    m_mediaFiles->setHashes(hashes);
    QReadLocker locker(&m_foldersLock);
    MediaFileList files;
    for (const MediaItemPtr& item : m_folderPool.items(QStringLiteral("/"), true)) {
        if (item->isMaster())
            files << item->mediaFile();
    }
    m_mediaFiles->load(files);
}

// Folders come as folder-scheme paths, the other loads' paths as they are.
void MediaItemsPoolPrivate::onVirtualPathLoaded(VirtualPath virtualPath, MediaList mis)
{
    if (virtualPath.schemeType() != VirtualPath::FolderScheme) {
        holdVirtualPathItems(virtualPath, mis);
        return;
    }
    const QString folder = virtualPath.toFolder();
    // A folder already in memory keeps its items; only what this load put
    // there is reported.
    MediaList reported;
    {
        QWriteLocker locker(&m_foldersLock);
        if (m_folderPool.load(folder, mis, &reported)) {
            MediaFileList files;
            for (const MediaItemPtr& item : qAsConst(reported)) {
                if (item->isMaster())
                    files << item->mediaFile();
            }
            m_mediaFiles->load(files);
        }
        // The folder pool's text says why a load failed; dropped, the
        // failure would reach no log.
        if (m_folderPool.hasError())
            qDebug().noquote() << m_folderPool.takeError();
    }
    // Each folder's batch holds that folder's own items, whatever the load.
    emit virtualPathLoaded(folderPath(folder), false, reported);
}

void MediaItemsPoolPrivate::onVirtualPathLoadFinished(MediaItemsRequest req, bool success)
{
    if (req.kind() == MediaItemsRequest::LoadVirtualPath) {
        finishVirtualPathLoad(req, success);
        return;
    }
    if (req.kind() != MediaItemsRequest::Get) {
        failLoad(req);
        return;
    }
    {
        QMutexLocker locker(&m_loadsMutex);
        m_loadingFolders.remove({ req.folder(), req->recursive });
    }
    if (!success) {
        // The folder stays unloaded, so the next read loads it again.
        emit virtualPathLoadFailed(folderPath(req.folder()), req->recursive);
        return;
    }
    if (req->recursive) {
        markPathDeepLoaded(folderPath(req.folder()));
    } else {
        QWriteLocker locker(&m_foldersLock);
        m_folderPool.insertEmptyKey(req.folder(), FolderKeyOrderedPool::Loaded);
    }
    emit virtualPathLoadFinished(folderPath(req.folder()), req->recursive);
}

void MediaItemsPoolPrivate::onAboutToProcessLoadRequest(MediaItemsRequest& req)
{
    if (req.kind() == MediaItemsRequest::Get) {
        QReadLocker locker(&m_foldersLock);
        if (!m_folderPool.needsLoad(req.folder(), req->recursive))
            req->abandoned = 1;
    } else if (req.kind() == MediaItemsRequest::GetMediaFiles) {
        bool incomplete = false;
        m_mediaFiles->mediaFiles(req->hash, &incomplete);
        if (!incomplete)
            req->abandoned = 1;
    } else if (req.kind() == MediaItemsRequest::LoadVirtualPath) {
        // Held since it was queued (a wider load brought it).
        QMutexLocker locker(&m_virtualPathsMutex);
        if (!virtualPathNeedsLoad(req->virtualPath, req->recursive))
            req->abandoned = 1;
    }
}

void MediaItemsPoolPrivate::onLoadRequestProcessed(MediaItemsRequest req, bool success)
{
    completeLoadRequest(req, success);
}

void MediaItemsPoolPrivate::onLoadRequestAbandoned(MediaItemsRequest req)
{
    if (req->abandoned != 1)
        return;
    if (req.kind() == MediaItemsRequest::Get) {
        // Held already: its waiters end at once.
        {
            QMutexLocker locker(&m_loadsMutex);
            m_loadingFolders.remove({ req.folder(), req->recursive });
        }
        if (req->fileName.isEmpty()) {
            emit virtualPathLoadFinished(folderPath(req.folder()), req->recursive);
        } else {
            // A load for one file is answered with its held item, or with an
            // empty one when the folder holds no such file.
            MediaList held;
            {
                QReadLocker locker(&m_foldersLock);
                m_folderPool.fileItems(&held, FilePathString(req.folder(), req->fileName));
            }
            MediaItemPtr item = held.value(0);
            if (!item)
                item = std::make_shared<MediaItem>(QUuid(), MediaItem::NullItem);
            emit mediaItemLoaded(req.folder(), req->fileName, item);
        }
    } else if (req.kind() == MediaItemsRequest::GetMediaFiles) {
        forgetHashLoad(req->hash);
        emit mediaFilesLoadFinished(req->hash, m_mediaFiles->mediaFiles(req->hash, nullptr));
    } else if (req.kind() == MediaItemsRequest::LoadVirtualPath) {
        {
            QMutexLocker locker(&m_loadsMutex);
            m_loadingFolders.remove({ req->virtualPath.toString(), req->recursive });
        }
        emit virtualPathLoadFinished(req->virtualPath, req->recursive);
    }
    completeLoadRequest(req);
}

void MediaItemsPoolPrivate::onMediaFoldersLoadFinished(MediaItemsRequest req, FolderStringList subfolders, bool success)
{
    if (!success) {
        emit mediaFoldersLoadFailed(req.folder());
        return;
    }
    QStringList texts;
    texts.reserve(subfolders.size());
    for (const FolderString& folder : qAsConst(subfolders))
        texts << folder.toString();
    emit mediaFoldersRetrieved(req.folder(), texts);
}

void MediaItemsPoolPrivate::onMediaFilesLoadFinished(MediaItemsRequest req, MediaFileList mfs, QSet<FolderString> folders,
                                                     bool success)
{
    forgetHashLoad(req->hash);
    // The folders of the files found are loaded first, nested in this
    // request, so that their items are held when the answer goes out. A
    // failed read is answered too (with no files): its waiters go on, and
    // the hash, still incomplete, is loaded again when next asked for.
    const QSet<FolderString> found = success ? folders : QSet<FolderString>();
    for (const FolderString& folder : found) {
        const QString key = folder.toString();
        bool held = false;
        {
            QReadLocker locker(&m_foldersLock);
            held = !m_folderPool.needsLoad(key, false);
        }
        if (held)
            continue;
        m_loader->processRequest(folderLoad(key, false));
    }
    if (!success)
        emit mediaFilesLoadFailed(req->hash);
    // The catalog lists a file once per edit; clients get each file once.
    MediaFileList files;
    QSet<FilePathString> seen;
    for (const MediaFile& file : qAsConst(mfs)) {
        if (!seen.contains(file.path())) {
            seen.insert(file.path());
            files.append(file);
        }
    }
    emit mediaFilesLoadFinished(req->hash, files);
}

bool MediaItemsPoolPrivate::isCurrentSearch(const MediaItemsRequest& req) const
{
    return !req.isCancelled() && !req->requestId.isNull() && req->requestId == m_searchRequest->requestId
        && !m_searchRequest.isCancelled();
}

void MediaItemsPoolPrivate::onSearchMediaItemsFinished(MediaItemsRequest req, QSet<QUuid> mis, bool success)
{
    {
        QMutexLocker locker(&m_searchMutex);
        // An answer of a search given up, or of any other than the running
        // one, never becomes the running search's result.
        if (!isCurrentSearch(req))
            return;
        if (!success) {
            m_foundItems.clear();
            emit mediaItemsSearchFailed(req->requestId);
            return;
        }
        m_foundItems = mis;
        m_currentSearchId = req->requestId;
        // Changes not yet written add items to the answer or take them out.
        MediaList ins;
        MediaList outs;
        m_uncommittedCache->addSearchFilter(UniPath(req->virtualPath, req->recursive ? 1 : 0), req->searchText,
                                            req->searchVirtualPaths.first, &ins, &outs, req->requestId);
        for (const MediaItemPtr& item : qAsConst(ins))
            m_foundItems.insert(item->id());
        for (const MediaItemPtr& item : qAsConst(outs))
            m_foundItems.remove(item->id());
        emit mediaItemsFound(req->requestId, m_foundItems);
    }
    if (req->virtualPath.schemeType() == VirtualPath::FolderScheme) {
        const QString key = toFolderPath(req->virtualPath.toFolder());
        bool held = false;
        {
            QReadLocker locker(&m_foldersLock);
            held = !m_folderPool.needsLoad(key, req->recursive);
        }
        if (!held) {
            // The found items are then held when the client asks for them.
            m_loader->processRequest(folderLoad(key, req->recursive));
        }
    }
}

void MediaItemsPoolPrivate::onVirtualPathsLoadFinished(MediaItemsRequest, VirtualPathSet virtualPaths, bool)
{
    // What was read is kept even when the read stopped part way.
    registerPaths(virtualPaths);
}

void MediaItemsPoolPrivate::registerPaths(const VirtualPathSet& paths)
{
    // The store holds keywords and collections; smart collections are kept
    // by the collections manager alone.
    VirtualPathList keywords;
    VirtualPathList collections;
    for (const VirtualPath& path : paths) {
        if (!isStorePath(path))
            continue;
        if (path.schemeType() == VirtualPath::KeywordScheme)
            keywords << path;
        else if (path.schemeType() == VirtualPath::CollectionScheme)
            collections << path;
    }
    if (!keywords.isEmpty())
        VirtualPathsPoolPrivate::addVirtualPaths(keywords, VirtualPathsPoolPrivate::allPathsPresetId());
    if (!collections.isEmpty())
        VirtualPathsPoolPrivate::addVirtualPaths(collections, VirtualPathsPoolPrivate::allPathsPresetId());
}

bool MediaItemsPoolPrivate::isStorePath(const VirtualPath& path)
{
    return path.isValid() && !path.isEmpty() && !path.isDynamic()
           && (path.schemeType() == VirtualPath::KeywordScheme || path.schemeType() == VirtualPath::CollectionScheme);
}

void MediaItemsPoolPrivate::updateVPSForAddedCallback(MediaList mis)
{
    QMutexLocker locker(&m_virtualPathsMutex);
    VirtualPathSet all;
    for (const MediaItemPtr& item : qAsConst(mis)) {
        if (!item)
            continue;
        const VirtualPathSet paths = item->virtualPaths().toSet();
        for (const VirtualPath& path : paths)
            m_virtualPathPool.addItem(path, item);
        all.unite(paths);
    }
    registerPaths(all);
}

void MediaItemsPoolPrivate::updateVPSForDeletedCallback(MediaList mis)
{
    QMutexLocker locker(&m_virtualPathsMutex);
    for (const MediaItemPtr& item : qAsConst(mis)) {
        if (!item)
            continue;
        for (const VirtualPath& path : item->virtualPaths().toSet())
            m_virtualPathPool.removeItem(path, item);
    }
}

void MediaItemsPoolPrivate::updateVPSForChangedCallback(QList<std::pair<MediaItemPtr, MediaItemPtr>> mis)
{
    // The pool's own path edits leave the store to the client that asked,
    // and the load states of their paths to the edit.
    const bool ownEdit = m_pathEditThread.load() == QThread::currentThread();
    QMutexLocker locker(&m_virtualPathsMutex);
    VirtualPathSet added;
    for (const auto& change : qAsConst(mis)) {
        if (!change.first || !change.second)
            continue;
        const VirtualPathSet now = change.first->virtualPaths().toSet();
        const VirtualPathSet before = change.second->virtualPaths().toSet();
        for (const VirtualPath& path : before - now)
            m_virtualPathPool.removeItem(path, change.first);
        for (const VirtualPath& path : now - before) {
            // A path the catalog has never held has no items beyond those in
            // memory: it is fully loaded. One the store knows may have items
            // the pool has not loaded.
            const bool unknown = !ownEdit && isStorePath(path)
                                 && !VirtualPathsPoolPrivate::contains(path, VirtualPathsPoolPrivate::allPathsPresetId());
            m_virtualPathPool.addItem(path, change.first,
                                      unknown ? VirtualPathKeyOrderedPool::DeepLoaded : VirtualPathKeyOrderedPool::NotLoaded);
            added.insert(path);
        }
    }
    if (!ownEdit)
        registerPaths(added);
}

void MediaItemsPoolPrivate::onAboutToLoadVirtualPath(VirtualPath path, bool& proceed)
{
    if (isPathLoaded(path))
        proceed = false;
}

bool MediaItemsPoolPrivate::isPathLoaded(const VirtualPath& path)
{
    if (path.schemeType() != VirtualPath::FolderScheme) {
        QMutexLocker locker(&m_virtualPathsMutex);
        return m_virtualPathPool.contains(path) && m_virtualPathPool.isLoaded(path, false);
    }
    QReadLocker locker(&m_foldersLock);
    const QString folder = toFolderPath(path.toFolder());
    return m_folderPool.hasKey(folder) && m_folderPool.state(folder) != FolderKeyOrderedPool::NotLoaded;
}

bool MediaItemsPoolPrivate::virtualPathEntry(const VirtualPath& path, VirtualPathKeyOrderedPool::Entry* entry) const
{
    QMutexLocker locker(&m_virtualPathsMutex);
    const VirtualPathKeyOrderedPool::Entry* held = m_virtualPathPool.entry(path);
    if (held && entry)
        *entry = *held;
    return held != nullptr;
}

void MediaItemsPoolPrivate::markPathDeepLoaded(const VirtualPath& path)
{
    if (path.schemeType() != VirtualPath::FolderScheme) {
        QMutexLocker locker(&m_virtualPathsMutex);
        if (m_virtualPathPool.contains(path))
            m_virtualPathPool.markDeepLoaded(path);
        else
            m_virtualPathPool.addDeepLoaded(path);
        return;
    }
    QWriteLocker locker(&m_foldersLock);
    const QString folder = toFolderPath(path.toFolder());
    m_folderPool.insertEmptyKey(folder, FolderKeyOrderedPool::DeepLoaded);
    m_folderPool.setSubtreeState(folder, FolderKeyOrderedPool::DeepLoaded);
}

void MediaItemsPoolPrivate::failLoad(const MediaItemsRequest& req)
{
    switch (req.kind()) {
    case MediaItemsRequest::GetMediaFolders:
        emit mediaFoldersLoadFailed(req.folder());
        break;
    case MediaItemsRequest::Get: {
        {
            QMutexLocker locker(&m_loadsMutex);
            m_loadingFolders.remove({ req.folder(), req->recursive });
        }
        emit virtualPathLoadFailed(folderPath(req.folder()), req->recursive);
        break;
    }
    case MediaItemsRequest::GetMediaFiles:
        forgetHashLoad(req->hash);
        emit mediaFilesLoadFailed(req->hash);
        emit mediaFilesLoadFinished(req->hash, MediaFileList());
        break;
    case MediaItemsRequest::Search: {
        QMutexLocker locker(&m_searchMutex);
        if (isCurrentSearch(req)) {
            emit mediaItemsSearchFailed(req->requestId);
        }
        break;
    }
    case MediaItemsRequest::LoadVirtualPath:
        emit virtualPathLoadFailed(req->virtualPath, req->recursive);
        break;
    default:
        break;
    }
    // A pool request waiting for this load fails with it.
    if (!req->requestId.isNull() && m_loadingRequests.contains(req->requestId)) {
        const PoolRequestPrivate request = m_loadingRequests.take(req->requestId);
        request.d()->setState(PoolRequestPrivate::Failed);
        QMetaObject::invokeMethod(this, "processNextRequest", Qt::QueuedConnection);
    }
}

// Searches and lookups (caller's thread) ------------------------------------

MediaList MediaItemsPoolPrivate::findMediaItems(const MediaList& items, bool& notLoaded)
{
    notLoaded = false;
    MediaList found;
    if (items.isEmpty())
        return found;
    QReadLocker locker(&m_foldersLock);
    for (const MediaItemPtr& item : items) {
        if (!item || item->isNull() || !m_folderPool.isItemFolderLoaded(item, false))
            continue;
        for (const MediaItemPtr& held : heldFileItems(m_folderPool, item->mediaFile().path())) {
            if (held->id() == item->id()) {
                found << held;
                break;
            }
        }
    }
    return handOut(found);
}

QPair<QSet<QUuid>, bool> MediaItemsPoolPrivate::searchMediaItems(const SearchTextParser& search, const VirtualPath& scope,
                                                                 bool recursive, bool urgent, MediaItemsWatcher* watcher,
                                                                 QUuid* searchId)
{
    QMutexLocker locker(&m_searchMutex);
    m_searchRequest.cancel();
    m_uncommittedCache->removeSearchFilter();
    m_currentSearchId = QUuid();
    m_foundItems.clear();
    m_searchRequest = MediaItemsRequest();
    if (searchId)
        *searchId = QUuid();
    // A search that cannot run is not reported as running: nothing would
    // ever end it.
    if (!isSearchable(search, scope))
        return { {}, false };
    const MediaItemsRequest request(search, scope, recursive,
                                    urgent ? MediaItemsRequest::PromptRequestPriority
                                           : MediaItemsRequest::DefaultRequestPriority);
    request->requestId = QUuid::createUuid();
    if (watcher)
        watcher->watchSearch(this, scope, recursive, request->requestId);
    m_searchRequest = request;
    if (searchId)
        *searchId = request->requestId;
    m_loader->enqueueRequest(request);
    return { {}, true };
}

// File and folder changes: record halves (caller's thread) ----------------

void MediaItemsPoolPrivate::addMediaItems(const QString& folder, const MediaFileList& files)
{
    const QString key = toFolderPath(folder);
    if (files.isEmpty() || key.isEmpty())
        return;
    MediaFileList inserted;
    {
        QWriteLocker locker(&m_foldersLock);
        m_folderPool.ensureKey(key);
        if (!m_folderPool.isInMemory(key))
            return;
        // A name already present is skipped; the others are still added.
        inserted = m_folderPool.add(key, files);
        m_folderPool.takeError();
        for (const MediaFile& file : qAsConst(inserted))
            m_mediaFiles->add(file);
    }
    if (!inserted.isEmpty())
        emit prepareAddMediaItems(inserted);
}

void MediaItemsPoolPrivate::updateMediaItem(const MediaFile& dst, const VirtualMediaItem& src, bool mediaFileChanged)
{
    if (dst.path().fileName().isEmpty() || !src.isValid() || src.item()->mediaFile().path() != dst.path())
        return;
    VirtualMediaItem source = src;
    if (readPassedOverSidecar(dst, src.item()->mediaFile())) {
        MediaItemPtr master = src.item()->deepCopy();
        master->setMediaFile(recordOverRefusedSidecar(dst, src.item()->mediaFile(), mediaFileChanged));
        source = VirtualMediaItem(MediaList{ master });
    }
    {
        QWriteLocker locker(&m_foldersLock);
        if (!m_folderPool.isInMemory(dst.path().folder()))
            return;
        if (!m_folderPool.replace(source.item()->mediaFile())) {
            m_folderPool.takeError();
            return;
        }
        if (!dst.hash().isNull()) {
            m_mediaFiles->replace(dst, source.item()->mediaFile());
        }
    }
    emit prepareUpdateMediaItem(dst, source, mediaFileChanged);
}

bool MediaItemsPoolPrivate::updateMediaItemProperty(const MediaItemPtr& item, int property)
{
    // Only these are values a detached copy learns from the file itself (the
    // sidecar's state from its write).
    if (!item || (property != MPR_WhitePoint && property != MPR_FileValidity && property != MPR_SidecarValidity))
        return false;
    emit prepareUpdateMediaItemProperty(item, property);
    return true;
}

void MediaItemsPoolPrivate::copyMediaItem(const MediaFile& source, const VirtualMediaItem& target, bool copyData)
{
    if (source.path().fileName().isEmpty() || source.hash().isNull() || !target.isValid())
        return;
    const FilePathString targetPath = target.item()->mediaFile().path();
    MediaFile targetFile;
    {
        QWriteLocker locker(&m_foldersLock);
        m_folderPool.ensureKey(targetPath.folder());
        if (!m_folderPool.isInMemory(source.path().folder()) || !m_folderPool.isInMemory(targetPath.folder()))
            return;
        bool found = false;
        targetFile = m_folderPool.file(targetPath, &found);
        if (!found) {
            m_folderPool.takeError();
            return;
        }
        MediaFile taken = m_folderPool.takeDeleted(source.path(), source.hash());
        if (taken.path().fileName().isEmpty())
            taken = m_folderPool.takeFile(source.path());
        if (taken.path().fileName().isEmpty())
            return;
        m_folderPool.takeError();
        m_mediaFiles->remove(source);
    }
    if (copyData)
        emit prepareCopyMediaItem(targetFile, source);
    emit preparePurgeMediaItems({ source });
}

bool MediaItemsPoolPrivate::fillMediaItem(const VirtualMediaItem& vmi)
{
    if (!vmi.isValid() || !vmi.item()->isFilled())
        return false;
    const MediaFile file = vmi.item()->mediaFile();
    {
        QWriteLocker locker(&m_foldersLock);
        if (!m_folderPool.isInMemory(file.path().folder()))
            return false;
        if (!m_folderPool.replace(file)) {
            m_folderPool.takeError();
            return false;
        }
        m_mediaFiles->add(file);
    }
    emit prepareFillMediaItem(vmi);
    return true;
}

void MediaItemsPoolPrivate::restoreMediaItem(const VirtualMediaItem& vmi, bool update)
{
    if (!vmi.isValid())
        return;
    const MediaFile file = vmi.item()->mediaFile();
    {
        QWriteLocker locker(&m_foldersLock);
        if (!m_folderPool.isInMemory(file.path().folder()))
            return;
        if (m_folderPool.takeDeleted(file.path(), file.hash()).path().fileName().isEmpty())
            return;
        m_mediaFiles->removeOne(file);
    }
    emit prepareRestoreMediaItem(vmi, update);
}

void MediaItemsPoolPrivate::delMediaItem(const MediaFile& file)
{
    if (file.path().fileName().isEmpty())
        return;
    MediaFile moved;
    {
        QWriteLocker locker(&m_foldersLock);
        // The record it displaces in the trash has nothing left to undo: its
        // deleted items are handed back when this file's items are trashed.
        if (m_folderPool.isInMemory(file.path().folder()))
            m_folderPool.trash(file.path(), &moved);
        if (moved.path().fileName().isEmpty()) {
            m_folderPool.takeError();
            return;
        }
    }
    emit prepareDelMediaItems({ moved });
}

void MediaItemsPoolPrivate::moveMediaItem(const MediaFile& from, const MediaFile& to)
{
    if (from.path().fileName().isEmpty() || to.path().fileName().isEmpty())
        return;
    MediaFile purged;
    bool purge = false;
    {
        QWriteLocker locker(&m_foldersLock);
        m_folderPool.ensureKey(to.path().folder());
        if (!m_folderPool.isInMemory(from.path().folder()) || !m_folderPool.isInMemory(to.path().folder()))
            return;
        purged = m_folderPool.takeDeleted(to.path(), to.hash());
        if (!purged.path().fileName().isEmpty()) {
            m_mediaFiles->remove(to);
            purge = true;
        }
        const MediaFile taken = m_folderPool.takeFile(from.path());
        if (taken.path().fileName().isEmpty()) {
            locker.unlock();
            if (purge)
                emit preparePurgeMediaItems({ to });
            return;
        }
        if (!m_folderPool.insert(to)) {
            m_folderPool.takeError();
            m_folderPool.insert(taken, true);
            locker.unlock();
            if (purge)
                emit preparePurgeMediaItems({ to });
            return;
        }
        if (!taken.hash().isNull())
            m_mediaFiles->move(taken.path(), to);
    }
    if (purge)
        emit preparePurgeMediaItems({ to });
    emit prepareMoveMediaItems({ from }, { to });
}

void MediaItemsPoolPrivate::updateSidecarFile(const MediaFile& file, const QDateTime& timestamp)
{
    if (file.path().fileName().isEmpty())
        return;
    MediaFile changed;
    {
        QWriteLocker locker(&m_foldersLock);
        bool found = false;
        const MediaFile held = m_folderPool.file(file.path(), &found);
        if (!m_folderPool.isInMemory(file.path().folder()) || !found)
            return;
        changed = held;
        changed.setSidecarLastModified(timestamp);
        if (!m_folderPool.replace(changed)) {
            m_folderPool.takeError();
            return;
        }
        m_mediaFiles->replace(held, changed);
    }
    emit prepareUpdateSidecarFile(changed, timestamp);
}

void MediaItemsPoolPrivate::delFolder(const QString& folder, const QStringList& excluded, bool purge)
{
    const QString key = toFolderPath(folder);
    int deleted = 0;
    {
        QWriteLocker locker(&m_foldersLock);
        if (key.isEmpty() || !m_folderPool.isFullyInMemory(key))
            return;
        FolderKeyOrderedPool::FolderFiles moved;
        // The records they displace in the trash have nothing left to undo:
        // their deleted items come back when the folder's items are trashed.
        m_folderPool.trashFolder(key, true, excluded, &moved);
        for (const auto& folderFiles : qAsConst(moved))
            deleted += folderFiles.second.size();
    }
    if (deleted > 0 || purge)
        emit prepareDelFolder(key, toFolderList(excluded), deleted, purge);
}

void MediaItemsPoolPrivate::moveFolder(const QString& from, const QString& to)
{
    const QString source = toFolderPath(from);
    const QString target = toFolderPath(to);
    // A folder cannot move onto itself, into its own subtree or onto one of
    // its ancestors (the destination's purge would take its own files).
    if (source.isEmpty() || target.isEmpty() || FolderString(source).contains(target)
        || FolderString(target).contains(source))
        return;
    MediaFileList purged;
    int moved = 0;
    {
        QWriteLocker locker(&m_foldersLock);
        // Only a destination the pool has no key for is known to be empty;
        // one held shallow keeps its state, or its subfolders that were
        // never loaded would pass for empty ones.
        if (!m_folderPool.hasKey(target)) {
            m_folderPool.insertEmptyKey(target, FolderKeyOrderedPool::DeepLoaded);
            m_folderPool.takeError();
        }
        if (m_folderPool.isEmpty() || !m_folderPool.isFullyInMemory(source)
            || m_folderPool.state(target) != FolderKeyOrderedPool::DeepLoaded)
            return;
        bool sourceUnknown = false;
        bool targetUnknown = false;
        const bool sourceEmpty = m_folderPool.isEmpty(source, true, &sourceUnknown);
        const bool targetEmpty = m_folderPool.isEmpty(target, true, &targetUnknown);
        if (sourceUnknown || targetUnknown || (sourceEmpty && !targetEmpty))
            return;
        // The folder on disk took the destination's place: what the pool
        // still held there is gone.
        for (const FolderKeyOrderedPool::Records& records : m_folderPool.takeSubtree(target, true)) {
            for (const MediaFile& record : records.files + FolderKeyOrderedPool::trashRecords(records.trash)) {
                if (!record.hash().isNull())
                    m_mediaFiles->remove(record);
                purged << record;
            }
        }
        // Items follow in the second half; only the records move now.
        for (const FolderKeyOrderedPool::Records& records : m_folderPool.takeSubtree(source, true)) {
            const QString newKey = FolderKeyOrderedPool::rebaseKey(records.folder, source, target);
            // Records that cannot move stay where they were, uncounted: no
            // item step follows them.
            const auto keep = [&] {
                m_folderPool.takeError();
                if (!m_folderPool.hasKey(records.folder))
                    m_folderPool.insertEmptyKey(records.folder, FolderKeyOrderedPool::DeepLoaded);
                FolderKeyOrderedPool::Entry held = m_folderPool.takeContents(records.folder);
                held.files = records.files;
                held.trash = records.trash;
                m_folderPool.setContents(records.folder, held);
                m_folderPool.takeError();
            };
            if (newKey.isEmpty()) {
                keep();
                continue;
            }
            const auto rebased = [&](const QList<MediaFile>& list) {
                QList<MediaFile> result;
                for (const MediaFile& record : list) {
                    MediaFile changed = record;
                    changed.setPath(FilePathString(newKey, record.path().fileName()));
                    result << changed;
                }
                return result;
            };
            const QList<MediaFile> oldTrash = FolderKeyOrderedPool::trashRecords(records.trash);
            const QList<MediaFile> files = rebased(records.files);
            const QList<MediaFile> trash = rebased(oldTrash);
            if (!m_folderPool.hasKey(newKey))
                m_folderPool.insertEmptyKey(newKey, FolderKeyOrderedPool::DeepLoaded);
            if (!m_folderPool.set(newKey, files, FolderKeyOrderedPool::trashOf(trash))) {
                keep();
                continue;
            }
            const QList<MediaFile> old = records.files + oldTrash;
            const QList<MediaFile> changed = files + trash;
            for (int i = 0; i < old.size(); ++i)
                m_mediaFiles->move(old.at(i).path(), changed.at(i));
            moved += changed.size();
        }
    }
    if (!purged.isEmpty())
        emit preparePurgeMediaItems(purged);
    if (moved > 0)
        emit prepareMoveFolder(source, target, moved);
}

// Item halves (updater's thread) -----------------------------------------

void MediaItemsPoolPrivate::addMediaItemsCallback(MediaList mis)
{
    if (mis.isEmpty() || !mis.first())
        return;
    MediaList added;
    {
        QWriteLocker locker(&m_foldersLock);
        if (!m_folderPool.isInMemory(mis.first()->filePath().folder()))
            return;
        // A run of new files comes in the folder's order: one merge, which
        // takes off the changes their records' add counted.
        added = m_folderPool.add(mis.first()->filePath().folder(), mis);
        m_folderPool.takeError();
    }
    AbstractMediaItemHandler::notifyBatch(kHandlerOrigin, added, AbstractMediaItemHandler::ItemsAdded);
    for (const MediaItemPtr& item : qAsConst(added))
        emit mediaItemAdded(item);
    // Nothing reaches the catalog yet: a new file's rows are written once
    // its values were read (fillMediaItemCallback), so the catalog never
    // holds an item that was not read from its file.
}

void MediaItemsPoolPrivate::delMediaItemsCallback(MediaFileList mfs)
{
    MediaList deleted;
    MediaList purged;
    for (const MediaFile& file : qAsConst(mfs)) {
        if (file.path().fileName().isEmpty())
            continue;
        {
            QReadLocker locker(&m_foldersLock);
            if (!m_folderPool.isInMemory(file.path().folder()))
                continue;
        }
        m_changeContexts.append(ChangeContext(ChangeContext::FileDelete));
        m_updater->deleteMediaItemsFile(file.path());
        const ChangeContext context = m_changeContexts.takeLast();
        deleted += context.items;
        purged += context.purgeItems;
    }
    addChange(DBOpDeleteEdit, purged);
    addChange(DBOpMarkDeleted, deleted);
}

void MediaItemsPoolPrivate::purgeMediaItemsCallback(MediaFileList mfs)
{
    MediaList purged;
    MediaList removed;
    {
        QWriteLocker locker(&m_foldersLock);
        for (const MediaFile& file : qAsConst(mfs)) {
            // The deleted entry of that content when there is one, else the
            // file's live items.
            const bool deleted = m_folderPool.hasDeletedItems(file.path(), file.hash());
            const MediaList taken = deleted ? m_folderPool.takeDeletedItems(file.path(), file.hash())
                                            : m_folderPool.takeFileItems(file.path());
            for (const MediaItemPtr& item : taken) {
                if (!item->isDeleted())
                    removed << item;
            }
            purged += taken;
        }
        m_folderPool.takeError();
    }
    AbstractMediaItemHandler::notifyBatch(kHandlerOrigin, removed, AbstractMediaItemHandler::ItemsRemoved);
    addChange(DBOpPurge, purged);
}

void MediaItemsPoolPrivate::moveMediaItemsCallback(MediaFileList fromMfs, MediaFileList toMfs)
{
    if (fromMfs.isEmpty() || fromMfs.size() != toMfs.size())
        return;
    MediaList moved;
    for (int i = 0; i < fromMfs.size(); ++i) {
        const MediaFile& from = fromMfs.at(i);
        const MediaFile& to = toMfs.at(i);
        if (from.path().fileName().isEmpty() || to.path().fileName().isEmpty())
            continue;
        {
            QReadLocker locker(&m_foldersLock);
            if (!m_folderPool.isInMemory(from.path().folder()) || !m_folderPool.isInMemory(to.path().folder()))
                continue;
        }
        m_changeContexts.append(ChangeContext(ChangeContext::FileMove));
        m_updater->moveMediaItemsFile(from.path(), to.path());
        const ChangeContext context = m_changeContexts.takeLast();
        m_updater->setMediaFiles(context.items, to);
        moved += context.items;
    }
    addChange(DBOpMove, moved);
}

void MediaItemsPoolPrivate::restoreMediaItemCallback(VirtualMediaItem vmi, bool update)
{
    if (!vmi.isValid())
        return;
    const MediaFile file = vmi.item()->mediaFile();
    VirtualMediaItem deleted;
    VirtualMediaItem live;
    {
        QWriteLocker locker(&m_foldersLock);
        if (!m_folderPool.isInMemory(file.path().folder()))
            return;
        deleted = VirtualMediaItem(masterFirst(m_folderPool.takeDeletedItems(file.path(), file.hash())));
        m_folderPool.takeError();
        if (!deleted.isValid())
            return;
        live = VirtualMediaItem(heldFileItems(m_folderPool, file.path()));
        m_folderPool.takeError();
        if (!live.isValid()) {
            // No item to give the data to (the file went again): the deleted
            // entry stays as it was, to be restored or purged later.
            for (const MediaItemPtr& item : deleted.items())
                m_folderPool.addDeletedItem(item);
            m_folderPool.putInTrash(deleted.item()->mediaFile());
            m_folderPool.takeError();
            return;
        }
    }
    addChange(DBOpPurge, deleted.items());
    if (!update)
        return;
    m_updater->updateItemsFrom({ live.item() }, { deleted.item() }, false);
    addChange(DBOpUpdateMedia, { live.item() });
    addChange(DBOpUpdateEdit, { live.item() });
}

void MediaItemsPoolPrivate::updateSidecarFileCallback(MediaFile& mf, QDateTime timestamp)
{
    if (mf.path().fileName().isNull() || (mf.path().folder().isEmpty() && mf.path().fileName().isEmpty()))
        return;
    MediaList items;
    {
        QWriteLocker locker(&m_foldersLock);
        if (!m_folderPool.isInMemory(mf.path().folder()))
            return;
        items = heldFileItems(m_folderPool, mf.path());
        if (items.isEmpty())
            return;
        if (!m_folderPool.change(items, 1))
            m_folderPool.takeError();
    }
    // The time is the file's bookkeeping, no change of the items' values:
    // announced as an update from the pool it would read as a change made
    // outside the program's edits, and the undo would forget the items.
    MediaItemsUpdaterPrivate::setItemsSidecarTime(items, timestamp);
    addChange(DBOpUpdateSidecar, items);
}

void MediaItemsPoolPrivate::updateMediaItemCallback(MediaFile& dst, VirtualMediaItem src, bool updateMediaFile)
{
    if (dst.path().fileName().isEmpty() || !src.isValid())
        return;
    VirtualMediaItem existing;
    MediaList targets;
    MediaList sources;
    MediaList dropped;
    MediaList created;
    MediaList createdSources;
    {
        QWriteLocker locker(&m_foldersLock);
        if (!m_folderPool.isInMemory(dst.path().folder()))
            return;
        const MediaList found = heldFileItems(m_folderPool, dst.path());
        if (found.isEmpty())
            return;
        if (updateMediaFile && found.first()->mediaFile().path() != src.item()->mediaFile().path())
            return;
        existing = VirtualMediaItem(m_folderPool.takeFileItems(dst.path()));
        m_folderPool.takeError();
        if (!existing.isValid())
            return;
        // The record half gave the read the catalog's sidecar time then.
        if (readPassedOverSidecar(existing.item()->mediaFile(), src.item()->mediaFile()))
            src = keptOverRefusedSidecar(existing, src.item()->mediaFile());
        // The file's items take the source's item and copies by position;
        // copies beyond the source's go, and the source's further copies
        // get new copies of the file's item.
        targets << existing.item();
        sources << src.item();
        const MediaList& copies = existing.copies();
        const MediaList& sourceCopies = src.copies();
        for (int i = 0; i < copies.size() || i < sourceCopies.size(); ++i) {
            if (i < copies.size() && i < sourceCopies.size()) {
                targets << copies.at(i);
                sources << sourceCopies.at(i);
            } else if (i < copies.size()) {
                dropped << copies.at(i);
            } else {
                created << existing.item()->createVirtualCopy();
                createdSources << sourceCopies.at(i);
            }
        }
        // The file's items were taken out above: they go back as one group.
        if (!m_folderPool.insert(targets + created))
            m_folderPool.takeError();
    }
    const bool sidecarChanged =
        !updateMediaFile && sidecarFieldsDiffer(existing.item()->mediaFile(), src.item()->mediaFile());
    m_updater->updateItemsFrom(targets, sources, updateMediaFile);
    addChange(DBOpUpdateEdit, targets);
    if (updateMediaFile) {
        addChange(DBOpUpdateMedia, targets);
        addChange(DBOpUpdateFile, { existing.item() });
    }
    if (sidecarChanged)
        addChange(DBOpUpdateSidecar, targets);
    if (!dropped.isEmpty()) {
        AbstractMediaItemHandler::notifyBatch(kHandlerOrigin, dropped, AbstractMediaItemHandler::ItemsRemoved);
        addChange(DBOpDeleteEdit, dropped);
    }
    if (!created.isEmpty()) {
        AbstractMediaItemHandler::notifyBatch(kHandlerOrigin, created, AbstractMediaItemHandler::ItemsAdded);
        m_updater->updateItemsFrom(created, createdSources, updateMediaFile);
        addChange(DBOpAdd, created);
    }
}

void MediaItemsPoolPrivate::fillMediaItemCallback(VirtualMediaItem src)
{
    if (!src.isValid() || !src.item()->isFilled())
        return;
    const FilePathString path = src.item()->mediaFile().path();
    MediaList poolItems;
    MediaList created;
    {
        QWriteLocker locker(&m_foldersLock);
        if (!m_folderPool.isInMemory(path.folder()))
            return;
        // The file's item goes back with the virtual copies the read found,
        // as one group.
        const MediaList current = heldFileItems(m_folderPool, path);
        const bool fillable = current.size() == 1 && current.first()->mediaFile().path() == path && !current.first()->isFilled();
        if (fillable) {
            poolItems << current.first();
            for (const MediaItemPtr& copy : src.copies())
                created << current.first()->virtualCopy(copy->virtualFileId());
            poolItems += created;
            m_folderPool.takeFileItems(path);
            if (!m_folderPool.insert(poolItems)) {
                // Not expected (the file's run was just emptied); keep the
                // file's item held whatever happens.
                m_folderPool.takeError();
                for (const MediaItemPtr& item : qAsConst(poolItems))
                    m_folderPool.addItem(item);
                m_folderPool.takeError();
            }
        }
    }
    if (poolItems.isEmpty())
        return;
    // An item the catalog gave the pool (a file never read, from an older
    // catalog) already has its rows: they take the values read.
    const bool inCatalog = m_ids.registeredItem(poolItems.first()->id()) != nullptr;
    if (!created.isEmpty())
        AbstractMediaItemHandler::notifyBatch(kHandlerOrigin, created, AbstractMediaItemHandler::ItemsAdded);
    const MediaList sources = src.items();
    for (int i = 0; i < poolItems.size() && i < sources.size(); ++i) {
        const MediaItemPtr& item = poolItems.at(i);
        AbstractMediaItemHandler::notifyMediaItemAboutToBeFilled(kHandlerOrigin, item, sources.at(i));
        if (item != sources.at(i)) {
            // A read of the file knows nothing of the trash: an item the
            // user deleted stays deleted.
            const bool deleted = item->isDeleted();
            item->copyFileAndEditData(*sources.at(i));
            item->setDeleted(deleted);
        }
        item->setFilled(true);
        AbstractMediaItemHandler::notifyItemsUpdated(kHandlerOrigin, { item });
        if (auto image = std::dynamic_pointer_cast<ImageMediaItem>(item))
            m_ids.registerItem(image);
    }
    if (inCatalog) {
        addChange(DBOpUpdateFile, { poolItems.first() });
        addChange(DBOpUpdateMedia, { poolItems.first() });
        addChange(DBOpUpdateEdit, { poolItems.first() });
        addChange(DBOpAdd, created);
        return;
    }
    // The file's item and its copies enter the catalog whole, as read.
    addChange(DBOpAdd, poolItems);
}

void MediaItemsPoolPrivate::copyMediaItemCallback(MediaFile& dst, MediaFile src)
{
    if (dst.path().fileName().isEmpty() || src.path().fileName().isEmpty())
        return;
    MediaItemPtr target;
    MediaItemPtr source;
    {
        QReadLocker locker(&m_foldersLock);
        if (!m_folderPool.isInMemory(dst.path().folder()) || !m_folderPool.isInMemory(src.path().folder()))
            return;
        target = VirtualMediaItem(heldFileItems(m_folderPool, dst.path())).item();
        // A source whose file was deleted still has its catalog data in its
        // deleted items.
        MediaList sourceItems;
        m_folderPool.fileItemsOrDeleted(&sourceItems, src.path(), src.hash());
        source = VirtualMediaItem(masterFirst(sourceItems)).item();
    }
    if (target->isNull() || source->isNull())
        return;
    const bool sidecarChanged = sidecarFieldsDiffer(target->mediaFile(), source->mediaFile());
    m_updater->updateItemFrom(target, source, false);
    addChange(DBOpUpdateMedia, { target });
    addChange(DBOpUpdateEdit, { target });
    if (sidecarChanged)
        addChange(DBOpUpdateSidecar, { target });
}

void MediaItemsPoolPrivate::updateMediaItemPropertyCallback(MediaItemPtr& src, MediaItemPropertyID property)
{
    if (!src || src->isNull() || src->mediaFile().path().isEmpty())
        return;
    if (property != MPR_WhitePoint && property != MPR_FileValidity && property != MPR_SidecarValidity)
        return;
    MediaItemPtr poolItem;
    {
        // The pool's own item of that copy of the file.
        QReadLocker locker(&m_foldersLock);
        if (m_folderPool.itemWithVirtualFilePath(&poolItem, src->virtualFilePath()))
            return;
    }
    if (!poolItem || poolItem->isNull())
        return;
    m_updater->copyItemProperty(poolItem, src, property);
    const DBOperationType op = property == MPR_FileValidity      ? DBOpUpdateFile
                               : property == MPR_SidecarValidity ? DBOpUpdateSidecar
                                                                 : DBOpUpdateMedia;
    addChange(op, { poolItem });
}

void MediaItemsPoolPrivate::delFolderCallback(FolderString folder, FolderStringList excluded, int deletedCount,
                                              bool hard)
{
    if (folder.isEmpty() || (deletedCount == 0 && !hard))
        return;
    {
        QReadLocker locker(&m_foldersLock);
        // A folder only partly in memory is left to its next load.
        if (!m_folderPool.isFullyInMemory(folder))
            return;
    }
    m_changeContexts.append(ChangeContext(ChangeContext::FolderDelete));
    m_updater->deleteMediaItemsFolder(folder, excluded, hard);
    const ChangeContext context = m_changeContexts.takeLast();
    if (!hard) {
        addChange(DBOpDeleteEdit, context.purgeItems);
        addChange(DBOpMarkDeleted, context.items);
        return;
    }
    // The catalog drops the folders for good, and with them whatever could
    // have come back from there: also where no live item was left.
    {
        QWriteLocker locker(&m_foldersLock);
        for (const QString& key : m_folderPool.subtreeKeys(folder, true)) {
            bool kept = false;
            for (const FolderString& other : excluded)
                kept = kept || key.startsWith(other);
            if (kept || !m_folderPool.isInMemory(key))
                continue;
            FolderKeyOrderedPool::Entry contents = m_folderPool.takeContents(key);
            contents.trash.clear();
            contents.deletedItems.clear();
            m_folderPool.setContents(key, contents);
        }
    }
    // Every item is in the catalog from its add on, filled or not.
    if (context.items.isEmpty())
        return;
    flushPendingUpdates(context.items);
    m_dbOpsBuffer->queueChange(DBOpPurge, detachedCopies(context.items), QVariant(true));
}

void MediaItemsPoolPrivate::moveFolderCallback(FolderString from, FolderString to, int movedCount)
{
    if (from.isEmpty() || to.isEmpty() || movedCount == 0)
        return;
    QStringList keys;
    {
        QWriteLocker locker(&m_foldersLock);
        if (!m_folderPool.isFullyInMemory(from) || !m_folderPool.isFullyInMemory(to))
            return;
        // What stood at the destination was purged before (moveFolder): any
        // item left there has lost its record.
        m_folderPool.takeSubtreeItems(to, true);
        keys = m_folderPool.subtreeKeys(from, true);
    }
    QVector<QString> sources;
    QVector<QString> destinations;
    MediaList moved;
    // Deepest keys first, the moved folder itself last.
    for (int i = keys.size() - 1; i >= 0; --i) {
        const QString newKey = FolderKeyOrderedPool::rebaseKey(keys.at(i), from, to);
        if (newKey.isEmpty())
            continue;
        m_changeContexts.append(ChangeContext(ChangeContext::FolderMove));
        m_updater->moveMediaItemsFolder(keys.at(i), newKey);
        ChangeContext context = m_changeContexts.takeLast();
        if (context.items.isEmpty() && context.deletedListsMoved == 0) {
            // Without live items no phase ran; the deleted ones still follow.
            QWriteLocker locker(&m_foldersLock);
            takeMovedFolderItems(keys.at(i), newKey, &context);
            placeMovedFolderItems(newKey, context);
        }
        if (!context.items.isEmpty() || context.deletedListsMoved != 0) {
            sources << keys.at(i);
            destinations << newKey;
            moved += context.items;
        }
    }
    if (sources.isEmpty())
        return;
    flushPendingUpdates(moved);
    DBOpMoveAllParamsType params;
    params.fromFolders = sources;
    params.toFolders = destinations;
    params.flag = true;
    m_dbOpsBuffer->queueChange(DBOpMoveAll, QVariant::fromValue(params));
}

// The phases of deletes and moves (updater's thread) -----------------------

void MediaItemsPoolPrivate::prepareFileDeleteCallback(FilePathString filePath, MediaList& mis)
{
    QReadLocker locker(&m_foldersLock);
    mis.clear();
    m_folderPool.fileItems(&mis, filePath);
}

void MediaItemsPoolPrivate::prepareFolderDeleteCallback(FolderString path, FolderStringList excluded, bool, bool& empty)
{
    QReadLocker locker(&m_foldersLock);
    // Whether the folder was not fully in memory does not matter here.
    bool notLoaded = false;
    empty = m_folderPool.itemsEmpty(path, toStringList(excluded), true, &notLoaded);
}

void MediaItemsPoolPrivate::prepareMediaItemsFilePathCallback(FilePathString from, FilePathString, MediaList& mis)
{
    prepareFileDeleteCallback(from, mis);
}

void MediaItemsPoolPrivate::prepareMediaItemsPathCallback(FolderString from, FolderString, MediaList& mis)
{
    QReadLocker locker(&m_foldersLock);
    mis = m_folderPool.isInMemory(from) ? m_folderPool.items(from, false) : MediaList();
}

void MediaItemsPoolPrivate::fileAboutToBeDeletedCallback(FilePathString filePath)
{
    if (m_changeContexts.isEmpty())
        return;
    ChangeContext& context = m_changeContexts.last();
    {
        QWriteLocker locker(&m_foldersLock);
        MediaList removed;
        context.purgeItems += m_folderPool.trash(filePath, &removed);
        context.items += removed;
        m_folderPool.takeError();
    }
}

void MediaItemsPoolPrivate::folderAboutToBeDeletedCallback(FolderString path, FolderStringList excluded, bool,
                                                           MediaList& mis)
{
    if (m_changeContexts.isEmpty())
        return;
    ChangeContext& context = m_changeContexts.last();
    {
        QWriteLocker locker(&m_foldersLock);
        FolderKeyOrderedPool::FolderItems trashed;
        const FolderKeyOrderedPool::FolderItems displaced =
            m_folderPool.trashFolderItems(path, true, toStringList(excluded), &trashed);
        for (const auto& folderItems : displaced)
            context.purgeItems += folderItems.second;
        for (const auto& folderItems : qAsConst(trashed))
            context.items += folderItems.second;
        m_folderPool.takeError();
    }
    mis = context.items;
}

void MediaItemsPoolPrivate::mediaItemsFilePathAboutToChangeCallback(FilePathString from, FilePathString)
{
    if (m_changeContexts.isEmpty())
        return;
    ChangeContext& context = m_changeContexts.last();
    {
        QWriteLocker locker(&m_foldersLock);
        context.items = m_folderPool.takeFileItems(from);
    }
}

void MediaItemsPoolPrivate::takeMovedFolderItems(const QString& from, const QString& to, ChangeContext* context)
{
    FolderKeyOrderedPool::DeletedItems deleted;
    if (!m_folderPool.takeFolderItems(from, &context->items, &deleted))
        return;
    for (const MediaItemPtr& item : FolderKeyOrderedPool::deletedItemsIn(deleted)) {
        MediaFile file = item->mediaFile();
        file.setFolder(to);
        MediaItemsUpdaterPrivate::setItemMediaFile(item, file);
        MediaList& list = context->deletedItems[file.path().fileNameString()][file.hash()];
        if (list.isEmpty())
            ++context->deletedListsMoved;
        list << item;
    }
}

void MediaItemsPoolPrivate::mediaItemsPathAboutToChangeCallback(FolderString from, FolderString to)
{
    if (m_changeContexts.isEmpty())
        return;
    ChangeContext& context = m_changeContexts.last();
    {
        QWriteLocker locker(&m_foldersLock);
        takeMovedFolderItems(from, to, &context);
    }
}

void MediaItemsPoolPrivate::fileDeletedCallback(FilePathString)
{
    if (m_changeContexts.isEmpty())
        return;
    const ChangeContext& context = m_changeContexts.constLast();
    for (const MediaItemPtr& item : qAsConst(context.items))
        item->setDeleted(true);
}

void MediaItemsPoolPrivate::folderDeletedCallback(FolderString, bool)
{
    if (m_changeContexts.isEmpty())
        return;
    const ChangeContext& context = m_changeContexts.constLast();
    for (const MediaItemPtr& item : qAsConst(context.items))
        item->setDeleted(true);
}

void MediaItemsPoolPrivate::mediaItemsFilePathChangedCallback(FilePathString)
{
    if (m_changeContexts.isEmpty())
        return;
    const ChangeContext& context = m_changeContexts.constLast();
    {
        QWriteLocker locker(&m_foldersLock);
        // One file's items, as one group at the place of their new name;
        // they follow their record's insert there. Should the new name hold
        // items already, they are kept beside them rather than dropped.
        if (!context.items.isEmpty() && !m_folderPool.insert(context.items)) {
            m_folderPool.takeError();
            for (const MediaItemPtr& item : qAsConst(context.items))
                m_folderPool.addItem(item);
            // The record's insert there counted one change all the same.
            m_folderPool.change(context.items, 1);
            m_folderPool.takeError();
        }
    }
}

void MediaItemsPoolPrivate::mediaItemsPathChangedCallback(FolderString path)
{
    if (m_changeContexts.isEmpty())
        return;
    const ChangeContext& context = m_changeContexts.constLast();
    if (!context.items.isEmpty() || context.deletedListsMoved != 0) {
        QWriteLocker locker(&m_foldersLock);
        placeMovedFolderItems(path, context);
    }
}

void MediaItemsPoolPrivate::placeMovedFolderItems(const QString& to, const ChangeContext& context)
{
    // The destination's own items were purged first; should any be left,
    // they stay beside the moved ones.
    MediaList deleted;
    for (const QHash<QUuid, MediaList>& lists : context.deletedItems) {
        for (const MediaList& items : lists)
            deleted += items;
    }
    m_folderPool.placeMovedItems(to, context.items, deleted);
    m_folderPool.takeError();
}

// Edits --------------------------------------------------------------------

void MediaItemsPoolPrivate::updateChangedMediaItemsCallback(MediaList mis)
{
    QWriteLocker locker(&m_pendingUpdatesLock);
    bool any = false;
    for (const MediaItemPtr& item : qAsConst(mis)) {
        if (!item || item->isNull())
            continue;
        m_pendingUpdates.insert(item->id(), copyOf(item));
        m_unfilteredUpdates.insert(item->id());
        any = true;
    }
    if (any)
        QMetaObject::invokeMethod(this, "processPendingUpdates", Qt::QueuedConnection);
}

void MediaItemsPoolPrivate::processPendingUpdates()
{
    // Each change puts the write off, up to the cap counted from the first
    // change still waiting.
    m_pendingUpdatesTimer->start(m_pendingDeadline.delayAfterChange(m_pendingClock.elapsed()));
    // Only the copies that changed since the last turn: steady editing must
    // not filter the whole table again for every change.
    MediaList pending;
    {
        QWriteLocker locker(&m_pendingUpdatesLock);
        for (const QUuid& id : qAsConst(m_unfilteredUpdates)) {
            if (const MediaItemPtr copy = m_pendingUpdates.value(id))
                pending << copyOf(copy);
        }
        m_unfilteredUpdates.clear();
    }
    if (pending.isEmpty())
        return;
    // Open searches and smart collections see the edits before the catalog.
    m_uncommittedCache->filterMediaItemsChange(DBOpUpdateEdit, pending);
}

void MediaItemsPoolPrivate::processPendingUpdatesTimeout()
{
    m_pendingDeadline.written();
    QWriteLocker locker(&m_pendingUpdatesLock);
    if (m_pendingUpdates.isEmpty())
        return;
    m_dbOpsBuffer->queueChange(DBOpUpdateEdit, detachedCopies(m_pendingUpdates.values()));
    m_pendingUpdates.clear();
}

void MediaItemsPoolPrivate::addChange(DBOperationType kind, const MediaList& items)
{
    if (items.isEmpty())
        return;
    if (kind == DBOpUpdateEdit)
        flushPendingUpdates(items);
    m_dbOpsBuffer->queueChange(kind, detachedCopies(items));
}

void MediaItemsPoolPrivate::flushPendingUpdates(MediaList items)
{
    if (items.isEmpty())
        return;
    QWriteLocker locker(&m_pendingUpdatesLock);
    bool any = false;
    for (const MediaItemPtr& item : items)
        any = any || (item && m_pendingUpdates.contains(item->id()));
    if (!any)
        return;
    // All that is pending goes, not only these items' copies: the change of
    // a selection they belong to is written whole.
    MediaList pending;
    for (const MediaItemPtr& item : items) {
        if (item && m_pendingUpdates.contains(item->id()))
            pending << m_pendingUpdates.take(item->id());
    }
    pending += m_pendingUpdates.values();
    m_pendingUpdates.clear();
    m_dbOpsBuffer->queueChange(DBOpUpdateEdit, pending);
}

void MediaItemsPoolPrivate::flushChanges()
{
    processPendingUpdatesTimeout();
    m_dbOpsBuffer->flush(false);
    QMutexLocker locker(&m_waitMutex);
    m_flushesDone = m_flushesAsked;
    m_waitCondition.wakeAll();
}

bool MediaItemsPoolPrivate::waitForFlush(int limitMs)
{
    if (QThread::currentThread() == thread()) {
        flushChanges();
        return true;
    }
    auto dbThread = m_dbThread.lock();
    if (!dbThread || !dbThread->isRunning() || dbThread->isQuitting())
        return !hasPendingChanges();
    QMutexLocker locker(&m_waitMutex);
    const quint64 asked = ++m_flushesAsked;
    QMetaObject::invokeMethod(this, "flushChanges", Qt::QueuedConnection);
    QDeadlineTimer deadline(limitMs);
    while (m_flushesDone < asked) {
        if (!m_waitCondition.wait(&m_waitMutex, deadline)) {
            LogToConsole(QStringLiteral("MediaItemsPoolPrivate::waitForFlush: the pending changes were not written "
                                        "within %1 ms.").arg(limitMs));
            return false;
        }
    }
    return true;
}

void MediaItemsPoolPrivate::requestFlush()
{
    // Edits wait for their timer on the pool's thread; a flush there hands
    // them over at once.
    QMetaObject::invokeMethod(this, "flushChanges", Qt::QueuedConnection);
}

bool MediaItemsPoolPrivate::hasPendingChanges()
{
    {
        QReadLocker locker(&m_pendingUpdatesLock);
        if (!m_pendingUpdates.isEmpty())
            return true;
    }
    return m_dbOpsBuffer->hasPendingChanges();
}

bool MediaItemsPoolPrivate::hasUnwrittenChanges()
{
    {
        QReadLocker locker(&m_pendingUpdatesLock);
        if (!m_pendingUpdates.isEmpty())
            return true;
    }
    return m_dbOpsBuffer->hasUnwrittenChanges();
}

void MediaItemsPoolPrivate::readyToQuit(bool& ok)
{
    // Loads still queued are dropped with the thread; what is pending is
    // written before the thread may end.
    flushChanges();
    ok = true;
    // Requests that may not be dropped hold the thread until they have run.
    QMutexLocker locker(&m_requestsMutex);
    for (const PoolRequestPrivate& request : qAsConst(m_requests)) {
        if (!(request.d()->flags & 1))
            ok = false;
    }
}

void MediaItemsPoolPrivate::cleanup()
{
    // Loads still queued will never run: their waiters hear so.
    for (const MediaItemsRequest& req : m_loader->takeQueuedRequests()) {
        LogToConsole(QStringLiteral("MediaItemsPoolPrivate: a load of kind %1 was still queued at shut-down and fails.")
                         .arg(req->kind));
        failLoad(req);
    }
    // Nor will the requests: their callers hear so and can ask again.
    QList<PoolRequestPrivate> unanswered;
    {
        QMutexLocker locker(&m_requestsMutex);
        m_requestsEnded = true;
        unanswered = m_requests;
        m_requests.clear();
    }
    for (const PoolRequestPrivate& request : qAsConst(m_loadingRequests))
        unanswered << request;
    m_loadingRequests.clear();
    for (const PoolRequestPrivate& request : qAsConst(unanswered)) {
        // One handed to the updater's thread ends there.
        const int state = request.state();
        if (state == PoolRequestPrivate::Done || state == PoolRequestPrivate::Failed
            || state == PoolRequestPrivate::Executing)
            continue;
        LogToConsole(QStringLiteral("MediaItemsPoolPrivate: a request of type %1 was still waiting at shut-down and fails.")
                         .arg(request.type()));
        request.d()->setState(PoolRequestPrivate::Failed);
    }
    m_uncommittedCache->setEnabled(false);
    m_pendingUpdatesTimer->stop();
    emit ended();
}

void MediaItemsPoolPrivate::onDBOpStarted(DBOperationType dbOpType, DBOp* dbOp)
{
    if (!dbOp)
        return;
    MediaList items = dbOp->mediaItems();
    // A folder move names folders, not items: searches must see the items
    // it carries, which the pool already holds at their new place.
    if (const auto* moveAll = qobject_cast<DBOpMoveAllMediaItems*>(dbOp)) {
        QReadLocker locker(&m_foldersLock);
        for (const QString& folder : moveAll->toFolders())
            items += m_folderPool.items(folder, false);
    }
    m_runningDBOps.insert(dbOp, { dbOpType, items });
    m_uncommittedCache->cacheMediaItemsChange(dbOpType, items);
}

void MediaItemsPoolPrivate::onDBOpDone(DBOp* dbOp)
{
    if (!dbOp)
        return;
    const auto running = m_runningDBOps.take(dbOp);
    m_uncommittedCache->discardMediaItemsChange(running.first, running.second);
}

void MediaItemsPoolPrivate::whenWritten(QObject* context, std::function<void()> then)
{
    // Along the way the changes take, queued at each step, so that what is
    // on its way comes first: the updater's thread turns the requests into
    // changes, this one hands them to the writer.
    auto wait = [this, waiter = QPointer<QObject>(context), then = std::move(then)] {
        processPendingUpdatesTimeout();
        m_dbOpsBuffer->flush(true);
        m_writtenWaiters.append({ waiter, then });
        answerWrittenWaiters();
    };
    QMetaObject::invokeMethod(m_updater, [this, wait = std::move(wait)] {
        QMetaObject::invokeMethod(this, wait, Qt::QueuedConnection);
    }, Qt::QueuedConnection);
}

void MediaItemsPoolPrivate::answerWrittenWaiters()
{
    if (m_writtenWaiters.isEmpty() || hasUnwrittenChanges())
        return;
    const auto waiters = std::exchange(m_writtenWaiters, {});
    for (const auto& waiter : waiters)
        if (waiter.first)
            QMetaObject::invokeMethod(waiter.first, waiter.second, Qt::QueuedConnection);
}

void MediaItemsPoolPrivate::onFilteredIns(UniPath path, MediaList mis, QVariant data)
{
    reportFiltered(path, mis, data, true);
}

void MediaItemsPoolPrivate::onFilteredOuts(UniPath path, MediaList mis, QVariant data)
{
    reportFiltered(path, mis, data, false);
}

void MediaItemsPoolPrivate::reportFiltered(const UniPath& path, const MediaList& mis, const QVariant& data, bool in)
{
    // The verdicts are about copies; the clients get the instances the id
    // cache holds, the same ones the pool's folders hold and hand out. An
    // item leaving is reported though the pool no longer holds its folder;
    // one coming in only while its folder holds it, since the cache also
    // keeps the items of photos deleted since, which must not come back.
    QSet<QUuid> ids;
    MediaList own;
    QReadLocker locker(&m_foldersLock);
    for (const MediaItemPtr& item : mis) {
        if (!item || ids.contains(item->id()))
            continue;
        if (in && !m_folderPool.item(item->filePath(), item->id()))
            continue;
        if (MediaItemPtr held = m_ids.registeredItem(item->id())) {
            ids.insert(item->id());
            own << held;
        }
    }
    locker.unlock();
    const bool isSearch = data.canConvert<QUuid>() && !data.value<QUuid>().isNull();
    if (isSearch) {
        QMutexLocker locker(&m_searchMutex);
        if (m_currentSearchId.isNull() || data.value<QUuid>() != m_currentSearchId)
            return;
        // Each item enters or leaves the found set once.
        for (auto it = ids.begin(); it != ids.end();) {
            const bool known = m_foundItems.contains(*it);
            if (in == known) {
                it = ids.erase(it);
                continue;
            }
            if (in)
                m_foundItems.insert(*it);
            else
                m_foundItems.remove(*it);
            ++it;
        }
    } else if (path.kind() != UniPath::VirtualPathKind || !path.virtualPath().isValid()
               || !path.virtualPath().isDynamic()) {
        return;
    } else {
        keepFilteredInStep(path.virtualPath(), own, in, ids);
    }
    if (ids.isEmpty())
        return;
    std::map<QString, MediaList, bool (*)(const QString&, const QString&)> byFolder(
        [](const QString& a, const QString& b) { return FolderKeyOrderedPool::compareNames(a, b) < 0; });
    for (const MediaItemPtr& item : qAsConst(own)) {
        if (ids.contains(item->id()))
            byFolder[item->filePath().folder()] << item;
    }
    for (auto& group : byFolder) {
        const QString& folder = group.first;
        MediaList& items = group.second;
        std::sort(items.begin(), items.end(), FolderKeyOrderedPool::isItemBefore);
        // As with loads, the notices carry the pool's own items: their
        // receivers are watchers, which pass them on to their own threads.
        if (in)
            emit mediaItemsFilteredIn(path, folder, items, data);
        else
            emit mediaItemsFilteredOut(path, folder, items, data);
    }
}

void MediaItemsPoolPrivate::keepFilteredInStep(const VirtualPath& path, const MediaList& own, bool in, QSet<QUuid>& ids)
{
    // A smart collection the pool has loaded keeps its items in step, and
    // each item enters or leaves it once. One still loading has no entry:
    // every verdict goes on to its listing.
    QMutexLocker locker(&m_virtualPathsMutex);
    VirtualPathKeyOrderedPool::Entry* entry = m_virtualPathPool.entry(path);
    if (!entry || entry->state == VirtualPathKeyOrderedPool::NotLoaded)
        return;
    for (const MediaItemPtr& item : own) {
        const bool member = entry->items.count(item) > 0;
        if (in == member) {
            ids.remove(item->id());
        } else if (in) {
            entry->items.insert(item);
            entry->trash.erase(item);
        } else {
            entry->items.erase(item);
            entry->trash.insert(item);
        }
    }
}

void MediaItemsPoolPrivate::checkPoolConsistency(const QString& folder)
{
    QReadLocker locker(&m_foldersLock);
    m_folderPool.checkConsistency(toFolderPath(folder));
}

void MediaItemsPoolPrivate::checkPoolVsFSVsDB(const QString& folder)
{
    QReadLocker locker(&m_foldersLock);
    m_folderPool.checkVsFSVsDB(toFolderPath(folder));
}

void MediaItemsPoolPrivate::checkPoolVsFS(const QString& folder)
{
    // The disk is read before the lock is taken: a walk of a large tree
    // would keep every writer of the pool waiting.
    const QString key = toFolderPath(folder);
    FolderKeyOrderedPool::FilesOnDisk onDisk = FolderKeyOrderedPool::filesOnDisk(key);
    QReadLocker locker(&m_foldersLock);
    m_folderPool.checkVsFS(key, std::move(onDisk));
}

bool MediaItemsPoolPrivate::isDBThreadRunning()
{
    auto thread = m_dbThread.lock();
    return thread && thread->isRunning();
}

// Virtual copies -----------------------------------------------------------

// Each change here is announced as its sender's own batch: a sender that is
// no handler of the program could not hear it back, so the change is refused.
AbstractMediaItemHandler* MediaItemsPoolPrivate::copiesSender(QObject* handler, const char* operation)
{
    AbstractMediaItemHandler* sender = AbstractMediaItemHandler::senderHandler(handler);
    if (!sender)
        LogToConsole(QStringLiteral("MediaItemsPoolPrivate::%1: refused, the sender is no media item handler")
                         .arg(QLatin1String(operation)));
    return sender;
}

void MediaItemsPoolPrivate::addVirtualCopy(QObject* handler, const MediaItemPtr& copy)
{
    addVirtualCopies(handler, { copy });
}

void MediaItemsPoolPrivate::addVirtualCopies(QObject* handler, const MediaList& copies)
{
    AbstractMediaItemHandler* sender = copiesSender(handler, "addVirtualCopies");
    if (!sender)
        return;
    MediaList added;
    {
        QWriteLocker locker(&m_foldersLock);
        for (const MediaItemPtr& copy : copies) {
            if (!copy || copy->isNull() || !copy->isVirtualCopy())
                continue;
            // A copy's master must be in memory, in the copy's own file.
            if (!m_folderPool.item(copy->filePath(), copy->masterId()))
                continue;
            if (m_folderPool.addItem(copy))
                added << copy;
        }
        m_folderPool.takeError();
    }
    sender->notifyOwnBatch(added, AbstractMediaItemHandler::CopiesAdded);
    registerCopies(added);
    addChange(DBOpAdd, added);
}

void MediaItemsPoolPrivate::restoreVirtualCopies(QObject* handler, const MediaList& copies)
{
    AbstractMediaItemHandler* sender = copiesSender(handler, "restoreVirtualCopies");
    if (!sender)
        return;
    MediaList restored;
    {
        QWriteLocker locker(&m_foldersLock);
        for (const MediaItemPtr& copy : copies) {
            if (!copy || copy->isNull() || !copy->isVirtualCopy() || !m_folderPool.isItemFolderLoaded(copy, false))
                continue;
            copy->setDeleted(false);
            if (m_folderPool.addItem(copy, true))
                restored << copy;
        }
        m_folderPool.takeError();
    }
    addChange(DBOpAdd, restored);
    sender->notifyOwnBatch(restored, AbstractMediaItemHandler::CopiesAdded);
    registerCopies(restored);
}

void MediaItemsPoolPrivate::registerCopies(const MediaList& copies)
{
    // A later catalog read of such a copy (a search, a collection) must give
    // this very item, not a second one that edits apart from it.
    for (const MediaItemPtr& copy : copies) {
        auto image = std::dynamic_pointer_cast<ImageMediaItem>(copy);
        if (image && m_ids.registeredItem(image->id()) != image)
            m_ids.registerItem(image);
    }
}

MediaList MediaItemsPoolPrivate::removeVirtualCopies(QObject* handler, const MediaList& copies)
{
    AbstractMediaItemHandler* sender = copiesSender(handler, "removeVirtualCopies");
    if (!sender)
        return {};
    MediaList removed;
    {
        QWriteLocker locker(&m_foldersLock);
        for (const MediaItemPtr& copy : copies) {
            if (!copy || !copy->isVirtualCopy())
                continue;
            MediaItemPtr held = m_folderPool.item(copy->filePath(), copy->id());
            if (held && !m_folderPool.takeItem(held)->isNull())
                removed << held;
        }
        // A refusal here must not be taken for a later load's error.
        m_folderPool.takeError();
    }
    sender->notifyOwnBatch(removed, AbstractMediaItemHandler::CopiesRemoved);
    for (const MediaItemPtr& item : qAsConst(removed))
        item->setDeleted(true);
    addChange(DBOpDeleteEdit, removed);
    return removed;
}

// Virtual paths ------------------------------------------------------------

VirtualPath MediaItemsPoolPrivate::rebase(const VirtualPath& path, const VirtualPath& from, const VirtualPath& to)
{
    if (!path.isValid() || path.schemeType() != from.schemeType() || !path.toString().startsWith(from.toString()))
        return path;
    const VirtualPath::Fragments own = path.fragments();
    VirtualPath::Fragments fragments = to.fragments();
    fragments += own.mid(from.fragments().size());
    return VirtualPath(to.schemeType(), fragments, path.data());
}

OrderedMediaCollection MediaItemsPoolPrivate::pathCollection(const VirtualPath& path, bool recursive,
                                                             const MediaList& items)
{
    OrderedMediaCollection collection(pathCollectionParams(MPR_Path, UniPath(path, recursive ? 1 : 0)));
    for (const MediaItemPtr& item : items)
        collection.addMediaItem(item);
    return collection;
}

OrderedMediaCollection MediaItemsPoolPrivate::heldFolderCollection(const VirtualPath& path, bool recursive,
                                                                   bool* needsLoad) const
{
    const auto held = m_folderPool.pathCollection(toFolderPath(path.toFolder()), recursive);
    *needsLoad = held.second;
    const OrderedMediaCollection& groups = held.first;
    OrderedMediaCollection collection(pathCollectionParams(MPR_Path, UniPath(path, recursive ? 1 : 0)));
    for (int k = 0; k < groups.keyCount(); ++k) {
        MediaList items;
        items.reserve(groups.itemCount(k));
        for (int i = 0; i < groups.itemCount(k); ++i)
            items << groups.at(OrderedMediaCollection::makeIndex(k, i));
        collection.addGroup(groups.keyAt(k).value.toString(), handOut(items));
    }
    return collection;
}

OrderedMediaCollection MediaItemsPoolPrivate::virtualPathItems(const VirtualPath& path, bool recursive, bool* loading,
                                                               bool urgent, MediaItemsWatcher* watcher)
{
    if (loading)
        *loading = false;
    if (path.schemeType() == VirtualPath::FolderScheme) {
        const auto answer = folderMediaItems(path.toFolder(), recursive, urgent, watcher);
        if (loading)
            *loading = answer.second;
        return pathCollection(path, recursive, answer.first);
    }
    bool needsLoad = false;
    {
        QMutexLocker locker(&m_virtualPathsMutex);
        needsLoad = virtualPathNeedsLoad(path, recursive);
        watch(watcher, path, recursive, needsLoad);
    }
    // What is held is taken before the load is queued: a load that ends at
    // once would otherwise be in the answer and reach the watcher as well.
    const MediaList held = itemsOfPath(path, recursive);
    if (path.isDynamic())
        emit watchDynamicVirtualPath(path);
    if (needsLoad)
        queueVirtualPathLoad(path, recursive, urgent);
    if (loading)
        *loading = needsLoad;
    return pathCollection(path, recursive, held);
}

OrderedMediaCollection MediaItemsPoolPrivate::cachedVirtualPathItems(const VirtualPath& path, bool recursive,
                                                                     bool* loading)
{
    bool needsLoad = false;
    MediaList items;
    if (path.schemeType() == VirtualPath::FolderScheme) {
        QReadLocker locker(&m_foldersLock);
        OrderedMediaCollection held = heldFolderCollection(path, recursive, &needsLoad);
        locker.unlock();
        if (loading)
            *loading = needsLoad;
        return held;
    } else {
        {
            QMutexLocker locker(&m_virtualPathsMutex);
            needsLoad = virtualPathNeedsLoad(path, recursive);
        }
        items = itemsOfPath(path, recursive);
    }
    if (loading)
        *loading = needsLoad;
    return pathCollection(path, recursive, items);
}

QSet<QString> MediaItemsPoolPrivate::virtualPathFolders(const VirtualPath& path, bool recursive, bool* loading,
                                                        bool urgent, MediaItemsWatcher* watcher)
{
    const OrderedMediaCollection items = virtualPathItems(path, recursive, loading, urgent, watcher);
    QSet<QString> folders;
    for (int i = 0; i < items.size(); ++i)
        folders.insert(items.atFlat(i)->filePath().folder());
    return folders;
}

bool MediaItemsPoolPrivate::virtualPathNeedsLoad(const VirtualPath& path, bool recursive) const
{
    // A smart collection has no paths below it: its own load is all.
    return !m_virtualPathPool.isLoaded(path, recursive && !path.isDynamic());
}

MediaList MediaItemsPoolPrivate::itemsOfPath(const VirtualPath& path, bool recursive) const
{
    const PathFilterOfProperty filter = virtualPathFilter(path, recursive);
    MediaList result;
    QReadLocker locker(&m_foldersLock);
    {
        QReadLocker values(&PoolItemsLock::get());
        for (const MediaItemPtr& item : m_folderPool.items(QStringLiteral("/"), true)) {
            if (!filter.second->filtersOut(item->property(filter.first)))
                result << item;
        }
    }
    return handOut(result);
}

void MediaItemsPoolPrivate::queueVirtualPathLoad(const VirtualPath& path, bool recursive, bool urgent)
{
    const int priority = urgent ? MediaItemsRequest::PromptRequestPriority : MediaItemsRequest::DefaultRequestPriority;
    if (!takesLoad(path.toString(), recursive, priority))
        return;
    m_loader->enqueueRequest(MediaItemsRequest(path, recursive, QUuid(), priority));
}

void MediaItemsPoolPrivate::holdVirtualPathItems(const VirtualPath& path, const MediaList& loaded)
{
    // The folders of the items come first, nested in this load, so that the
    // path's items are the folder pool's own.
    QSet<QString> folders;
    for (const MediaItemPtr& item : loaded) {
        if (item)
            folders.insert(toFolderPath(item->filePath().folder()));
    }
    for (const QString& folder : qAsConst(folders)) {
        bool held = false;
        {
            QReadLocker locker(&m_foldersLock);
            held = !m_folderPool.needsLoad(folder, false);
        }
        if (!held)
            m_loader->processRequest(folderLoad(folder, false));
    }
    MediaList own;
    {
        QReadLocker locker(&m_foldersLock);
        for (const MediaItemPtr& item : loaded) {
            if (!item)
                continue;
            if (const MediaItemPtr held = m_folderPool.item(item->filePath(), item->id()))
                own << held;
        }
    }
    {
        QMutexLocker locker(&m_virtualPathsMutex);
        VirtualPathKeyOrderedPool::ItemSet items(own.cbegin(), own.cend());
        m_virtualPathPool.insert(path, items);
    }
    emit virtualPathLoaded(path, false, own);
}

void MediaItemsPoolPrivate::finishVirtualPathLoad(const MediaItemsRequest& req, bool success)
{
    {
        QMutexLocker locker(&m_loadsMutex);
        m_loadingFolders.remove({ req->virtualPath.toString(), req->recursive });
    }
    if (!success) {
        emit virtualPathLoadFailed(req->virtualPath, req->recursive);
        return;
    }
    if (req->recursive) {
        markPathDeepLoaded(req->virtualPath);
    } else {
        // A path without items is loaded all the same.
        QMutexLocker locker(&m_virtualPathsMutex);
        if (!m_virtualPathPool.isLoaded(req->virtualPath, false))
            m_virtualPathPool.insert(req->virtualPath, {});
    }
    emit virtualPathLoadFinished(req->virtualPath, req->recursive);
}

void MediaItemsPoolPrivate::rewritePaths(const QList<QPair<MediaItemPtr, VirtualPaths>>& changes)
{
    MediaList changed;
    // Only the paths change: a keyword renamed or deleted in the library is
    // no edit of the photographs, whose edit times stay as they were.
    for (const auto& change : changes) {
        AbstractMediaItemHandler::notifyPropertiesChanged(kHandlerOrigin, change.first, { MPR_VirtualPaths },
                                                          { QVariant::fromValue(change.second) });
        {
            QWriteLocker values(&PoolItemsLock::get());
            change.first->setVirtualPaths(change.second);
        }
        changed << change.first;
    }
    AbstractMediaItemHandler::notifyItemsUpdated(kHandlerOrigin, changed);
    // The items' new paths go to the catalog now, behind their pending edits.
    addChange(DBOpUpdateEdit, changed);
}

bool MediaItemsPoolPrivate::isEditablePath(const VirtualPath& path)
{
    return path.isValid() && !path.isEmpty()
           && (path.schemeType() == VirtualPath::KeywordScheme || path.schemeType() == VirtualPath::CollectionScheme);
}

MediaList MediaItemsPoolPrivate::sortedItems(const VirtualPathKeyOrderedPool::ItemSet& items)
{
    MediaList sorted(items.cbegin(), items.cend());
    std::sort(sorted.begin(), sorted.end(), VirtualPathKeyOrderedPool::itemLess);
    return sorted;
}

bool MediaItemsPoolPrivate::placeAtNewKey(const VirtualPath& key, VirtualPathKeyOrderedPool::ItemSet& items)
{
    if (!m_virtualPathPool.contains(key)) {
        m_virtualPathPool.setDeepLoaded(key);
    } else {
        // The destination ends with its own items and the new ones.
        for (auto& own : m_virtualPathPool.takeItems(key, false))
            items.insert(own.second.begin(), own.second.end());
    }
    if (m_virtualPathPool.set(key, items))
        return true;
    LogToConsole(QStringLiteral("MediaItemsPoolPrivate: %1").arg(m_virtualPathPool.lastError()));
    return false;
}

bool MediaItemsPoolPrivate::deletePathInMemory(const VirtualPath& path, bool recursive, VirtualPathMembers* members)
{
    if (!isEditablePath(path)) {
        LogToConsole(
            QStringLiteral("MediaItemsPoolPrivate::deleteVirtualPath: %1 cannot be deleted.").arg(path.toString()));
        return false;
    }
    VirtualPathKeyOrderedPool::ItemsByPath taken;
    {
        QMutexLocker locker(&m_virtualPathsMutex);
        // Only a fully loaded path has all its items and all its paths in
        // memory; deleting less would leave the catalog out of step.
        if (!m_virtualPathPool.holdKey(path, true)) {
            LogToConsole(QStringLiteral("MediaItemsPoolPrivate::deleteVirtualPath: the items of %1 are not all "
                                        "loaded; the path is not deleted.").arg(path.toString()));
            return false;
        }
        taken = m_virtualPathPool.takeItems(path, recursive);
    }
    VirtualPathList removedPaths;
    MediaList changed;
    for (const auto& group : taken) {
        const MediaList items = sortedItems(group.second);
        if (members && !items.isEmpty())
            (*members)[group.first] = detachedCopies(items);
        changed += m_virtualPathsUpdater->removeVirtualPathFromItems(group.first, items);
        // A key without items may still have its catalog row.
        removedPaths << group.first;
    }
    // The items' own rows lose the paths now, behind their pending edits.
    addChange(DBOpUpdateEdit, changed);
    m_dbOpsBuffer->queueChange(DBOpDeletePaths, QVariant::fromValue<DBOpDeleteVirtualPathsParamsType>(removedPaths));
    return true;
}

bool MediaItemsPoolPrivate::movePathInMemory(const VirtualPath& from, const VirtualPath& to, bool recursive)
{
    // A path cannot move into its own subtree: its items would be given a
    // path that the move then deletes.
    if (!isEditablePath(from) || !isEditablePath(to) || from.schemeType() != to.schemeType() || from.isAncestorOf(to)) {
        LogToConsole(QStringLiteral("MediaItemsPoolPrivate::moveVirtualPath: %1 cannot move to %2.")
                         .arg(from.toString(), to.toString()));
        return false;
    }
    struct Move
    {
        VirtualPath from;
        VirtualPath to;
        MediaList items; // the destination's with the moved ones
        MediaList moved;
    };
    QList<Move> moves;
    VirtualPathList removedPaths;
    {
        QMutexLocker locker(&m_virtualPathsMutex);
        if (!m_virtualPathPool.holdKey(from, true) || !m_virtualPathPool.holdKey(to, true)) {
            LogToConsole(QStringLiteral("MediaItemsPoolPrivate::moveVirtualPath: the items of %1 or %2 are not all "
                                        "loaded; nothing moves.").arg(from.toString(), to.toString()));
            return false;
        }
        for (auto& group : m_virtualPathPool.takeItems(from, recursive)) {
            const VirtualPath newKey = rebase(group.first, from, to);
            if (newKey.toString() == group.first.toString()) {
                m_virtualPathPool.set(group.first, group.second);
                continue;
            }
            const MediaList moved = sortedItems(group.second);
            if (!placeAtNewKey(newKey, group.second)) {
                // The items keep their path, and the key its items.
                VirtualPathKeyOrderedPool::ItemSet back(moved.cbegin(), moved.cend());
                m_virtualPathPool.set(group.first, back);
                continue;
            }
            moves.append({ group.first, newKey, sortedItems(m_virtualPathPool.entry(newKey)->items), moved });
            removedPaths << group.first;
        }
    }
    MediaList changed;
    for (const Move& move : qAsConst(moves)) {
        m_virtualPathsUpdater->moveVirtualPathOnItems(move.from, move.to, move.items);
        changed += move.moved;
    }
    addChange(DBOpUpdateEdit, changed);
    m_dbOpsBuffer->queueChange(DBOpDeletePaths, QVariant::fromValue<DBOpDeleteVirtualPathsParamsType>(removedPaths));
    return true;
}

bool MediaItemsPoolPrivate::copyPathInMemory(const VirtualPath& from, const VirtualPath& to, bool recursive)
{
    if (!isEditablePath(from) || !isEditablePath(to) || from.schemeType() != to.schemeType() || from == to
        || (recursive && from.isAncestorOf(to))) {
        LogToConsole(QStringLiteral("MediaItemsPoolPrivate::copyVirtualPath: %1 cannot be copied to %2.")
                         .arg(from.toString(), to.toString()));
        return false;
    }
    QList<QPair<VirtualPath, MediaList>> copies;
    {
        QMutexLocker locker(&m_virtualPathsMutex);
        if (!m_virtualPathPool.holdKey(from, recursive) || !m_virtualPathPool.holdKey(to, recursive)) {
            LogToConsole(QStringLiteral("MediaItemsPoolPrivate::copyVirtualPath: the items of %1 or %2 are not all "
                                        "loaded; nothing is copied.").arg(from.toString(), to.toString()));
            return false;
        }
        for (auto& group : m_virtualPathPool.itemsOf(from, recursive)) {
            const VirtualPath newKey = rebase(group.first, from, to);
            if (newKey.toString() == group.first.toString())
                continue;
            const MediaList copied = sortedItems(group.second);
            if (placeAtNewKey(newKey, group.second))
                copies.append({ newKey, copied });
        }
    }
    MediaList changed;
    for (const auto& copy : qAsConst(copies))
        changed += m_virtualPathsUpdater->copyVirtualPathToItems(copy.first, copy.second);
    // The source keeps its items; no row leaves the catalog.
    addChange(DBOpUpdateEdit, changed);
    return true;
}

bool MediaItemsPoolPrivate::restoreMembersInMemory(const VirtualPathMembers& members, int* missing)
{
    // One lookup per item, however many paths it gets back.
    QHash<QUuid, QPair<MediaItemPtr, VirtualPathList>> byId;
    for (auto it = members.cbegin(); it != members.cend(); ++it) {
        if (!it.key().isValid() || it.key().schemeType() == VirtualPath::FolderScheme)
            return false;
        for (const MediaItemPtr& item : it.value()) {
            if (!item)
                continue;
            auto& entry = byId[item->id()];
            entry.first = item;
            entry.second << it.key();
        }
    }
    // An image moved since is found under its id elsewhere; one deleted
    // since gets the paths back among its folder's deleted items, so that
    // they come back with its file.
    QHash<QUuid, MediaItemPtr> held;
    {
        QReadLocker locker(&m_foldersLock);
        QSet<QUuid> elsewhere;
        for (const auto& entry : qAsConst(byId)) {
            if (const MediaItemPtr item = m_folderPool.item(entry.first->filePath(), entry.first->id()))
                held.insert(item->id(), item);
            else
                elsewhere.insert(entry.first->id());
        }
        const QHash<QUuid, MediaItemPtr> found = m_folderPool.itemsById(elsewhere);
        for (auto it = found.cbegin(); it != found.cend(); ++it)
            held.insert(it.key(), it.value());
    }
    QList<QPair<MediaItemPtr, VirtualPaths>> changes;
    MediaList deleted;
    int lost = 0;
    for (const auto& entry : qAsConst(byId)) {
        const MediaItemPtr item = held.value(entry.first->id());
        if (!item) {
            ++lost;
            continue;
        }
        VirtualPaths paths = item->virtualPaths();
        bool added = false;
        for (const VirtualPath& path : entry.second) {
            if (!paths.contains(path)) {
                paths.insert(path);
                added = true;
            }
        }
        if (!added)
            continue;
        if (item->isDeleted()) {
            // Nobody shows a deleted item: it only keeps the paths.
            QWriteLocker values(&PoolItemsLock::get());
            item->setVirtualPaths(paths);
            deleted << item;
        } else {
            changes.append({ item, paths });
        }
    }
    addChange(DBOpUpdateEdit, deleted);
    rewritePaths(changes);
    if (missing)
        *missing = lost;
    if (lost > 0)
        LogToConsole(QStringLiteral("MediaItemsPoolPrivate: %1 of %2 images are no longer in the catalog and do not get "
                                    "their paths back.").arg(lost).arg(byId.size()));
    return lost < byId.size() || byId.isEmpty();
}

PoolRequest* MediaItemsPoolPrivate::startPathRequest(const PRPVirtualPath& request)
{
    auto* handle = new PoolRequest(request);
    queueRequest(request);
    return handle;
}

PoolRequest* MediaItemsPoolPrivate::submitRequest(const MediaItemPtr& item)
{
    const PRPVmi request = PRPVmi::forItem(item);
    auto* handle = new PoolRequest(request);
    queueRequest(request);
    return handle;
}

void MediaItemsPoolPrivate::queueRequest(const PoolRequestPrivate& request)
{
    QMutexLocker locker(&m_requestsMutex);
    if (m_requestsEnded) {
        LogToConsole(QStringLiteral("MediaItemsPoolPrivate: a request of type %1 came after the catalog's pool thread "
                                    "ended and fails.").arg(request.type()));
        request.d()->setState(PoolRequestPrivate::Failed);
        return;
    }
    m_requests.append(request);
    QMetaObject::invokeMethod(this, "processNextRequest", Qt::QueuedConnection);
}

VirtualMediaItem MediaItemsPoolPrivate::virtualMediaItem(const VirtualMediaItem& vmi, bool& notLoaded)
{
    notLoaded = false;
    if (!vmi.item())
        return VirtualMediaItem();
    const FilePathString path = vmi.item()->mediaFile().path();
    if (path.folder().isEmpty() || path.fileName().isEmpty())
        return VirtualMediaItem();
    MediaList items;
    {
        // For writing: the lookup leaves its error in the folder pool.
        QWriteLocker locker(&m_foldersLock);
        // A folder not held in memory is asked for again once it loads; an
        // empty answer would drop the caller's work on the item.
        notLoaded = m_folderPool.fileItems(&items, path);
        m_folderPool.takeError();
    }
    return items.isEmpty() ? VirtualMediaItem() : VirtualMediaItem(handOut(masterFirst(items)));
}

VirtualMediaItem MediaItemsPoolPrivate::itemAtFilePath(const MediaItemPtr& item, bool* notLoaded)
{
    bool unknown = false;
    const VirtualMediaItem found = item ? virtualMediaItem(VirtualMediaItem(MediaList { item }), unknown) : VirtualMediaItem();
    if (notLoaded)
        *notLoaded = unknown;
    return found;
}

VirtualMediaItem MediaItemsPoolPrivate::virtualMediaItem(const MediaItemPtr& item, bool* notFound)
{
    MediaList items;
    bool found = false;
    if (item && !item->isNull()) {
        QReadLocker locker(&m_foldersLock);
        items = heldFileItems(m_folderPool, item->mediaFile().path());
        found = std::any_of(items.cbegin(), items.cend(),
                            [&](const MediaItemPtr& held) { return held->id() == item->id(); });
        if (found)
            items = detachedCopies(items);
    }
    if (notFound)
        *notFound = !found;
    return found ? VirtualMediaItem(items) : VirtualMediaItem();
}

void MediaItemsPoolPrivate::processNextRequest()
{
    QMutexLocker locker(&m_requestsMutex);
    while (!m_requests.isEmpty()) {
        const PoolRequestPrivate request = m_requests.takeFirst();
        locker.unlock();
        processRequest(request);
        locker.relock();
        if (request.state() != PoolRequestPrivate::Done && request.state() != PoolRequestPrivate::Failed) {
            m_requests.prepend(request);
            break;
        }
    }
}

void MediaItemsPoolPrivate::processRequest(PoolRequestPrivate request)
{
    if (!loadRequest(request))
        executeRequest(request);
}

bool MediaItemsPoolPrivate::loadRequest(PoolRequestPrivate request)
{
    PoolRequestPrivate::Private* d = request.d();
    if (d->state == PoolRequestPrivate::Populating)
        return true;
    if (d->state != PoolRequestPrivate::Queued || d->isLoaded())
        return false;
    d->setState(PoolRequestPrivate::Populating);
    if (d->kind == PoolRequestPrivate::VirtualPathRequest) {
        loadPathRequest(request);
        return d->state == PoolRequestPrivate::Populating;
    }
    PRPVmi::Private* vmi = PRPVmi::of(request);
    if (!vmi) {
        LogToConsole(QStringLiteral("MediaItemsPoolPrivate: requests of kind %1 cannot be queued yet.").arg(d->kind));
        d->setState(PoolRequestPrivate::Failed);
        return false;
    }
    const QString folder = vmi->item->mediaFile().path().folder();
    bool inMemory = false;
    {
        QReadLocker locker(&m_foldersLock);
        inMemory = m_folderPool.isInMemory(folder);
    }
    if (inMemory || folder.isEmpty()) {
        bool notFound = false;
        const VirtualMediaItem result = virtualMediaItem(vmi->item, &notFound);
        vmi->setMediaItemLoaded(result, !notFound);
    } else {
        m_loadingRequests.insert(d->id, request);
        m_loader->enqueueRequest(
            MediaItemsRequest(folder, false, d->id, PoolRequestPrivate::loaderPriority(d->priority)));
    }
    return d->state == PoolRequestPrivate::Populating;
}

// Every item that holds one of the request's paths, or a path below it,
// must be in memory before the edit runs: the edit changes those items,
// and the catalog rows of the paths go with it.
void MediaItemsPoolPrivate::loadPathRequest(const PoolRequestPrivate& request)
{
    auto* d = static_cast<PRPVirtualPath::Private*>(request.d());
    for (const VirtualPath& path : d->virtualPaths) {
        const bool editable = path.isValid() && (path.schemeType() == VirtualPath::KeywordScheme
                                                 || path.schemeType() == VirtualPath::CollectionScheme);
        bool held = !editable;
        if (editable) {
            QMutexLocker locker(&m_virtualPathsMutex);
            held = !virtualPathNeedsLoad(path, d->recursive);
        }
        if (held) {
            // The edit refuses what it cannot change.
            d->setVirtualPathLoaded(path, true);
            continue;
        }
        m_loadingRequests.insert(d->id, request);
        m_loader->enqueueRequest(
            MediaItemsRequest(path, d->recursive, d->id, PoolRequestPrivate::loaderPriority(d->priority)));
    }
}

bool MediaItemsPoolPrivate::executeRequest(PoolRequestPrivate request)
{
    PoolRequestPrivate::Private* d = request.d();
    if (d->state == PoolRequestPrivate::Executing)
        return true;
    if (d->state != PoolRequestPrivate::Ready)
        return false;
    d->setState(PoolRequestPrivate::Executing);
    d->execute();
    if (d->state == PoolRequestPrivate::Executing && d->kind == PoolRequestPrivate::VirtualPathRequest) {
        // The items change on the updater's thread; the queue goes on when
        // the edit has ended.
        QMetaObject::invokeMethod(m_virtualPathsUpdater, "prepareProcessRequest", Qt::QueuedConnection,
                                  Q_ARG(PoolRequestPrivate, request));
    }
    return d->state == PoolRequestPrivate::Executing;
}

void MediaItemsPoolPrivate::closeEdits()
{
    // Waits for an edit under way, whose rows the last flush then writes.
    QMutexLocker locker(&m_editsMutex);
    m_editsClosed = true;
}

void MediaItemsPoolPrivate::processRequestCallback(PoolRequestPrivate& request)
{
    if (request.d()->kind != PoolRequestPrivate::VirtualPathRequest)
        return;
    QMutexLocker editLocker(&m_editsMutex);
    if (m_editsClosed) {
        // Done in memory only, it would be reported done and be lost: the
        // caller hears it failed and can ask the catalog opened next.
        LogToConsole(QStringLiteral("MediaItemsPoolPrivate: a path edit of type %1 came after the catalog's pool "
                                    "thread ended and fails.").arg(request.type()));
        request.d()->setState(PoolRequestPrivate::Failed);
        return;
    }
    const PRPVirtualPath path = PRPVirtualPath::of(request);
    m_pathEditThread = QThread::currentThread();
    switch (request.type()) {
    case PoolRequestPrivate::CopyVirtualPath:
        copyVirtualPathCallback(path);
        break;
    case PoolRequestPrivate::MoveVirtualPath:
        moveVirtualPathCallback(path);
        break;
    case PoolRequestPrivate::DeleteVirtualPath:
        delVirtualPathCallback(path);
        break;
    case PoolRequestPrivate::RestoreVirtualPathMembers:
        restoreMembersCallback(path);
        break;
    default:
        LogToConsole(QStringLiteral("MediaItemsPoolPrivate: path requests of type %1 cannot be run.").arg(request.type()));
        request.d()->setState(PoolRequestPrivate::Failed);
        break;
    }
    m_pathEditThread = nullptr;
    editLocker.unlock();
    // An edit that was refused has failed the request already.
    if (request.state() != PoolRequestPrivate::Failed)
        request.d()->setState(PoolRequestPrivate::Done);
    QMetaObject::invokeMethod(this, "processNextRequest", Qt::QueuedConnection);
}

void MediaItemsPoolPrivate::delVirtualPathCallback(PRPVirtualPath request)
{
    VirtualPathMembers members;
    const bool made = deletePathInMemory(request.path()->virtualPaths.value(0), request.path()->recursive, &members);
    request.path()->setMembers(members);
    if (!made)
        request.d()->setState(PoolRequestPrivate::Failed);
}

void MediaItemsPoolPrivate::moveVirtualPathCallback(PRPVirtualPath request)
{
    const QList<VirtualPath>& paths = request.path()->virtualPaths;
    if (paths.size() != 2 || !movePathInMemory(paths.at(0), paths.at(1), request.path()->recursive))
        request.d()->setState(PoolRequestPrivate::Failed);
}

void MediaItemsPoolPrivate::copyVirtualPathCallback(PRPVirtualPath request)
{
    const QList<VirtualPath>& paths = request.path()->virtualPaths;
    if (paths.size() != 2 || !copyPathInMemory(paths.at(0), paths.at(1), request.path()->recursive))
        request.d()->setState(PoolRequestPrivate::Failed);
}

void MediaItemsPoolPrivate::restoreMembersCallback(PRPVirtualPath request)
{
    int missing = 0;
    const bool made = restoreMembersInMemory(request.path()->members(), &missing);
    request.path()->setMissing(missing);
    if (!made)
        request.d()->setState(PoolRequestPrivate::Failed);
}

void MediaItemsPoolPrivate::completeLoadRequest(const MediaItemsRequest& load, bool success)
{
    if (load->requestId.isNull() || !m_loadingRequests.contains(load->requestId))
        return;
    const PoolRequestPrivate request = m_loadingRequests.value(load->requestId);
    if (request.d()->kind == PoolRequestPrivate::VirtualPathRequest) {
        // An edit over a path whose items could not all be read would
        // change the catalog behind the images it missed.
        if (!success)
            LogToConsole(QStringLiteral("MediaItemsPoolPrivate: the items of %1 could not be read; the edit of the "
                                        "path does not run.").arg(load->virtualPath.toString()));
        request.d()->setVirtualPathLoaded(load->virtualPath, success);
    }
    // Whether the load succeeded is seen in what the pool now holds.
    if (PRPVmi::Private* vmi = PRPVmi::of(request)) {
        bool notFound = false;
        const VirtualMediaItem result = virtualMediaItem(vmi->item, &notFound);
        vmi->setMediaItemLoaded(result, !notFound);
    }
    if (request.state() != PoolRequestPrivate::Populating) {
        m_loadingRequests.remove(load->requestId);
        QMetaObject::invokeMethod(this, "processNextRequest", Qt::QueuedConnection);
    }
}

PoolRequest* MediaItemsPoolPrivate::deleteVirtualPath(const VirtualPath& path)
{
    return startPathRequest(PRPVirtualPath::deletion(path));
}

PoolRequest* MediaItemsPoolPrivate::moveVirtualPath(const VirtualPath& from, const VirtualPath& to)
{
    return startPathRequest(PRPVirtualPath::move(from, to));
}

PoolRequest* MediaItemsPoolPrivate::copyVirtualPath(const VirtualPath& from, const VirtualPath& to, bool recursive)
{
    return startPathRequest(PRPVirtualPath::copy(from, to, recursive));
}

PoolRequest* MediaItemsPoolPrivate::restoreVirtualPathMembers(const VirtualPathMembers& members)
{
    return startPathRequest(PRPVirtualPath::restore(members));
}

// Hashes and state ---------------------------------------------------------

MediaFileList MediaItemsPoolPrivate::mediaFilesByHash(const QUuid& hash, bool* loading)
{
    return mediaFilesByHashAndPath(hash, loading).values();
}

MediaFilesByPath MediaItemsPoolPrivate::mediaFilesByHashAndPath(const QUuid& hash, bool* loading)
{
    bool incomplete = false;
    const MediaFilesByPath files = m_mediaFiles->mediaFilesByPath(hash, &incomplete);
    if (loading)
        *loading = incomplete;
    if (!incomplete)
        return files;
    // The catalog holds more files of that content: their folders are
    // loaded, and mediaFilesLoadFinished answers (one load per hash).
    {
        QMutexLocker locker(&m_loadsMutex);
        if (m_loadingHashes.contains(hash))
            return files;
        m_loadingHashes.insert(hash);
    }
    m_loader->enqueueRequest(MediaItemsRequest(hash, MediaItemsRequest::DefaultRequestPriority));
    return files;
}

HashArrivals MediaItemsPoolPrivate::mediaFileArrivals(const QUuid& hash, quint64 epoch, int from)
{
    return m_mediaFiles->arrivals(hash, epoch, from);
}

void MediaItemsPoolPrivate::forgetHashLoad(const QUuid& hash)
{
    QMutexLocker locker(&m_loadsMutex);
    m_loadingHashes.remove(hash);
}

bool MediaItemsPoolPrivate::containsHash(const QUuid& hash)
{
    return m_mediaFiles->contains(hash);
}

bool MediaItemsPoolPrivate::isMediaFileDeleted(const MediaFile& file)
{
    if (file.path().folder().isEmpty() || file.hash().isNull())
        return false;
    QReadLocker locker(&m_foldersLock);
    return m_folderPool.isDeleted(file.path(), file.hash());
}
