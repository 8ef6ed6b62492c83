#pragma once

#include "AbstractDBThreadController.h"
#include "AbstractMediaItemHandler.h"
#include "AbstractMediaItemsPoolPrivate.h"
#include "ChangeContext.h"
#include "DBIdProvider.h"
#include "DBOperationType.h"
#include "FolderKeyOrderedPool.h"
#include "FolderString.h"
#include "MediaItemPropertyID.h"
#include "MediaItemsRequest.h"
#include "PendingWriteDeadline.h"
#include "PoolRequestPrivate.h"
#include "UniPath.h"
#include "VirtualPathKeyOrderedPool.h"
#include "VirtualPathsUpdaterPrivate.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QPointer>
#include <QReadWriteLock>
#include <QSet>
#include <QVector>
#include <QWaitCondition>

#include <atomic>
#include <functional>
#include <memory>

class DBOp;
class DBOpsBuffer;
class DBOpsUncommitedCache;
class DBThread;
class MediaItemsPoolLoader;
class MediaItemsUpdaterPrivate;
class QTimer;

// The pool over the catalog. It lives on its database thread
// ("MediaItemsPool"), which it starts and whose quit it decides; there its
// loader reads the catalog and its operations buffer writes it. The updater
// stays on the thread that made the pool (normally the main thread), where
// the items themselves are changed, so every change runs in two halves: the
// pool operation updates the file records at once and queues a prepare
// signal; the updater's do signal reaches the matching callback here, which
// changes the items, tells the change handlers and queues the catalog write.
//
// Items handed to another thread than the updater's are copies. Edits are
// collected one copy per item and written once they went quiet for a while
// (1500 ms unless set otherwise), but no later than a cap after the first of
// them (10 s unless set otherwise), on a flush, or when the thread ends.
class MediaItemsPoolPrivate : public AbstractMediaItemsPoolPrivate,
                              public AbstractDBThreadController
{
    Q_OBJECT
public:
    static constexpr int kPendingUpdatesMs = 1500;
    // The origin id of the pool's change notices: they go out as the
    // updater's, whose own notices it does not collect as edits.
    static constexpr int kHandlerOrigin = 1;

    explicit MediaItemsPoolPrivate(const std::shared_ptr<DBThread>& thread);
    ~MediaItemsPoolPrivate() override;

    void setPendingUpdatesInterval(int ms);
    void setPendingUpdatesCap(int ms);

    void dumpPool() override;
    // The record changes of a folder its items have not followed yet (0 when
    // both halves agree).
    int folderChangeCount(const QString& folder) const;
    QPair<MediaList, bool> folderMediaItems(const QString& folder, bool recursive, bool urgent,
                                            MediaItemsWatcher* watcher) override;
    QPair<MediaFileList, bool> folderMediaFiles(const QString& folder, MediaItemsWatcher* watcher) override;
    QPair<QStringList, bool> subfolders(const QString& folder, MediaItemsWatcher* watcher) override;
    MediaFile mediaFile(const FilePathString& path, bool& notLoaded) override;
    bool loadFolder(const QString& folder, bool recursive, bool urgent, MediaItemsWatcher* watcher) override;
    // The items of a keyword path or collection (with, recursive, those of
    // the paths below it) or of a smart collection; a folder path answers
    // from the folder pool. The items are the folder pool's own: a path's
    // load brings the folders of its items first. *loading tells whether a
    // load was queued, whose batches reach the watcher. A smart collection
    // is also watched for changes the catalog has not committed yet.
    OrderedMediaCollection virtualPathItems(const VirtualPath& path, bool recursive, bool* loading, bool urgent,
                                            MediaItemsWatcher* watcher) override;
    // The same from memory alone: nothing is queued.
    OrderedMediaCollection cachedVirtualPathItems(const VirtualPath& path, bool recursive, bool* loading) override;
    // The folders that hold the path's items.
    QSet<QString> virtualPathFolders(const VirtualPath& path, bool recursive, bool* loading, bool urgent,
                                     MediaItemsWatcher* watcher) override;
    // Whether the pool holds this very path (no ancestor asked) as Loaded
    // or DeepLoaded.
    bool isPathLoaded(const VirtualPath& path);
    // A copy of what the pool holds for a keyword or collection path: its
    // load state, its items and the items that left it (none: false).
    bool virtualPathEntry(const VirtualPath& path, VirtualPathKeyOrderedPool::Entry* entry) const;
    // Marks the path and everything held below it DeepLoaded.
    void markPathDeepLoaded(const VirtualPath& path);
    // The pool's own items matching the given ones (by file and id); items
    // whose folder is not in memory are passed over. notLoaded is set false.
    MediaList findMediaItems(const MediaList& items, bool& notLoaded) override;
    // Starts a search of the scope (a folder or a keyword path or
    // collection), giving up the one before. The found edit ids arrive
    // later through mediaItemsFound with the id set in *searchId, a failure
    // through mediaItemsSearchFailed; the watcher follows the scope. Answers
    // an empty set and whether a search was started.
    QPair<QSet<QUuid>, bool> searchMediaItems(const SearchTextParser& search, const VirtualPath& scope, bool recursive,
                                              bool urgent, MediaItemsWatcher* watcher, QUuid* searchId = nullptr) override;

    void addMediaItems(const QString& folder, const MediaFileList& files) override;
    void delMediaItem(const MediaFile& file) override;
    void moveMediaItem(const MediaFile& from, const MediaFile& to) override;
    // A new sidecar time for a file in memory: its record at once, its items
    // and the catalog in the second half.
    void updateSidecarFile(const MediaFile& file, const QDateTime& timestamp) override;
    void updateMediaItem(const MediaFile& dst, const VirtualMediaItem& src, bool mediaFileChanged) override;
    bool updateMediaItemProperty(const MediaItemPtr& item, int property) override;
    void copyMediaItem(const MediaFile& source, const VirtualMediaItem& target, bool copyData) override;
    bool fillMediaItem(const VirtualMediaItem& vmi) override;
    // The file's trashed record of the same content goes at once; the
    // deleted items filed under it are purged in the second half.
    void restoreMediaItem(const VirtualMediaItem& vmi, bool update) override;
    void delFolder(const QString& folder, const QStringList& excluded, bool purge) override;
    void moveFolder(const QString& from, const QString& to) override;

    void addVirtualCopy(QObject* handler, const MediaItemPtr& copy) override;
    void addVirtualCopies(QObject* handler, const MediaList& copies) override;
    MediaList removeVirtualCopies(QObject* handler, const MediaList& copies) override;
    // Puts taken copies back; a copy whose folder is not in memory is
    // skipped, the others are still restored, announced and written.
    void restoreVirtualCopies(QObject* handler, const MediaList& copies) override;

    PoolRequest* submitRequest(const MediaItemPtr& item) override;
    VirtualMediaItem itemAtFilePath(const MediaItemPtr& item, bool* notLoaded) override;
    // The items of the item's file held now, as private copies; notFound is
    // set (and the result invalid) when they do not include the item.
    VirtualMediaItem virtualMediaItem(const MediaItemPtr& item, bool* notFound);
    VirtualMediaItem virtualMediaItem(const VirtualMediaItem& vmi, bool& notLoaded) override;
    PoolRequest* deleteVirtualPath(const VirtualPath& path) override;
    PoolRequest* moveVirtualPath(const VirtualPath& from, const VirtualPath& to) override;
    PoolRequest* copyVirtualPath(const VirtualPath& from, const VirtualPath& to, bool recursive) override;
    PoolRequest* restoreVirtualPathMembers(const VirtualPathMembers& members) override;

    MediaFileList mediaFilesByHash(const QUuid& hash, bool* loading) override;
    MediaFilesByPath mediaFilesByHashAndPath(const QUuid& hash, bool* loading) override;
    HashArrivals mediaFileArrivals(const QUuid& hash, quint64 epoch, int from) override;
    bool containsHash(const QUuid& hash) override;
    bool isMediaFileDeleted(const MediaFile& file) override;
    bool isDBThreadRunning() override;
    // The opening of the catalog the pool was made over.
    int catalogGeneration() const { return m_catalogGeneration; }
    void checkPoolConsistency(const QString& folder) override;
    void checkPoolVsFS(const QString& folder) override;
    void checkPoolVsFSVsDB(const QString& folder) override;
    bool hasPendingChanges() override;
    bool hasUnwrittenChanges() override;
    void whenWritten(QObject* context, std::function<void()> then) override;
    bool waitForFlush(int limitMs = 10000) override;
    void requestFlush() override;

    void readyToQuit(bool& ok) override;

    // A copy of every item that shares no data with it.
    static MediaList detachedCopies(const MediaList& items);
    // The path with from's levels replaced by to's when it is from or lies
    // below it; any other path unchanged.
    static VirtualPath rebase(const VirtualPath& path, const VirtualPath& from, const VirtualPath& to);

signals:
    void prepareAddMediaItems(MediaFileList mfs);
    void prepareDelMediaItems(MediaFileList mfs);
    void preparePurgeMediaItems(MediaFileList mfs);
    void prepareMoveMediaItems(MediaFileList fromMfs, MediaFileList toMfs);
    void prepareUpdateMediaItem(MediaFile dst, VirtualMediaItem src, bool mediaFileChanged);
    void prepareUpdateSidecarFile(MediaFile mf, QDateTime timestamp);
    void prepareDelFolder(FolderString folder, FolderStringList excluded, int deletedCount, bool purge);
    void prepareMoveFolder(FolderString from, FolderString to, int movedCount);
    void prepareUpdateMediaItemProperty(MediaItemPtr mi, int property);
    void prepareFillMediaItem(VirtualMediaItem vmi);
    void prepareCopyMediaItem(MediaFile toMf, MediaFile fromMf);
    void prepareRestoreMediaItem(VirtualMediaItem vmi, bool update);
    // A smart collection someone lists: the uncommitted-change cache
    // follows it from now on.
    void watchDynamicVirtualPath(VirtualPath vp);

private slots:
    // Load results, on the database thread. The loader's own argument
    // types are kept: folders as text, the hash counts by content.
    void onAboutToProcessLoadRequest(MediaItemsRequest& req);
    // The end of every load that ran: a pool request waiting for it goes
    // on (a path request fails with a failed load).
    void onLoadRequestProcessed(MediaItemsRequest req, bool success);
    void onLoadRequestAbandoned(MediaItemsRequest req);
    // Counts by the full content hash: a short hash would merge the counts
    // of files of other content.
    void onHashesLoadFinished(MediaItemsRequest req, QHash<QUuid, int> hashes, bool success);
    void onVirtualPathsLoadFinished(MediaItemsRequest req, VirtualPathSet virtualPaths, bool success);
    void onMediaFoldersLoadFinished(MediaItemsRequest req, FolderStringList subfolders, bool success);
    void onMediaFilesLoadFinished(MediaItemsRequest req, MediaFileList mfs, QSet<FolderString> folders, bool success);
    void onSearchMediaItemsFinished(MediaItemsRequest req, QSet<QUuid> mis, bool success);
    // The items of one folder (a folder-scheme path) or virtual path.
    void onVirtualPathLoaded(VirtualPath virtualPath, MediaList mis);
    void onAboutToLoadVirtualPath(VirtualPath path, bool& proceed);
    void onVirtualPathLoadFinished(MediaItemsRequest req, bool success);

    void addMediaItemsCallback(MediaList mis);
    void delMediaItemsCallback(MediaFileList mfs);
    void purgeMediaItemsCallback(MediaFileList mfs);
    void moveMediaItemsCallback(MediaFileList fromMfs, MediaFileList toMfs);
    void restoreMediaItemCallback(VirtualMediaItem vmi, bool update);
    void updateMediaItemCallback(MediaFile& dst, VirtualMediaItem src, bool updateMediaFile);
    void copyMediaItemCallback(MediaFile& dst, MediaFile src);
    void updateSidecarFileCallback(MediaFile& dst, QDateTime timestamp);
    void updateMediaItemPropertyCallback(MediaItemPtr& src, MediaItemPropertyID property);
    void delFolderCallback(FolderString folder, FolderStringList excluded, int deletedCount, bool hard);
    void moveFolderCallback(FolderString from, FolderString to, int movedCount);
    void updateChangedMediaItemsCallback(MediaList mis);
    void fillMediaItemCallback(VirtualMediaItem src);
    // The phases of the updater's deletes and moves. The operation callback
    // that starts one pushes a change context; the about-to and changed
    // notices work on the top context and change nothing without one.
    void prepareFileDeleteCallback(FilePathString filePath, MediaList& mis);
    void prepareFolderDeleteCallback(FolderString path, FolderStringList excluded, bool hard, bool& empty);
    void prepareMediaItemsFilePathCallback(FilePathString from, FilePathString to, MediaList& mis);
    void prepareMediaItemsPathCallback(FolderString from, FolderString to, MediaList& mis);
    void fileAboutToBeDeletedCallback(FilePathString filePath);
    void folderAboutToBeDeletedCallback(FolderString path, FolderStringList excluded, bool hard, MediaList& mis);
    void mediaItemsFilePathAboutToChangeCallback(FilePathString from, FilePathString to);
    void mediaItemsPathAboutToChangeCallback(FolderString from, FolderString to);
    void fileDeletedCallback(FilePathString filePath);
    void folderDeletedCallback(FolderString path, bool hard);
    void mediaItemsFilePathChangedCallback(FilePathString filePath);
    void mediaItemsPathChangedCallback(FolderString path);
    // The items of the pool's virtual paths follow items added, deleted or
    // given other paths, and paths that items brought in or were given go
    // to the virtual-path store (on the thread that changed the items).
    void updateVPSForAddedCallback(MediaList mis);
    void updateVPSForDeletedCallback(MediaList mis);
    // Each change is (the item now, the item before).
    void updateVPSForChangedCallback(QList<std::pair<MediaItemPtr, MediaItemPtr>> mis);

    void processPendingUpdates();
    void processPendingUpdatesTimeout();
    void cleanup();
    void flushChanges();
    // Writes the pending edit copies of these items now.
    void flushPendingUpdates(MediaList mis);
    void onDBOpStarted(DBOperationType dbOpType, DBOp* dbOp);
    void onDBOpDone(DBOp* dbOp);
    // Items that enter or leave watched searches and smart collections
    // through changes the catalog has not committed yet.
    void onFilteredIns(UniPath path, MediaList mis, QVariant data);
    void onFilteredOuts(UniPath path, MediaList mis, QVariant data);

    // One queued request: its load, then, once loaded, its execution.
    void processRequest(PoolRequestPrivate request);
    // True while the request waits for a load.
    bool loadRequest(PoolRequestPrivate request);
    // True while an execution started here is still under way.
    bool executeRequest(PoolRequestPrivate request);
    // Runs the queued requests in order, each to its end; one that waits for
    // a load stays first and holds the others back.
    void processNextRequest();
    // On the updater's thread: a path request's edit. It ends done when the
    // edit was made, failed when it was refused.
    void processRequestCallback(PoolRequestPrivate& request);
    void delVirtualPathCallback(PRPVirtualPath request);
    void moveVirtualPathCallback(PRPVirtualPath request);
    void copyVirtualPathCallback(PRPVirtualPath request);

private:
    void startUp();
    bool isOwnerThread() const;
    // The handler that announces copies added or taken out (it tells every
    // other handler and hears its own batch back); null, and logged, when
    // the caller gave none.
    static AbstractMediaItemHandler* copiesSender(QObject* handler, const char* operation);
    MediaList handOut(const MediaList& items) const;
    // Whether a load of key (a folder or a path) at priority must be queued:
    // none is waiting, or only a less urgent one.
    bool takesLoad(const QString& key, bool recursive, int priority);
    void queueLoad(const QString& folder, bool recursive, bool urgent);
    // A load of the files of a content hash has ended.
    void forgetHashLoad(const QUuid& hash);
    // Ends a load that will not run (its watchers and any pool request
    // waiting for it see a failure).
    void failLoad(const MediaItemsRequest& req);
    // The search answer is the running search's own.
    bool isCurrentSearch(const MediaItemsRequest& req) const;
    // Queues a catalog change of items, their pending edit copies first.
    void addChange(DBOperationType kind, const MediaList& items);
    // Answers the waiters of whenWritten once nothing is unwritten.
    void answerWrittenWaiters();
    // A load made for a request has ended: the request goes on (a path
    // request fails with a failed load).
    void completeLoadRequest(const MediaItemsRequest& load, bool success = true);
    // Queues the loads of a path request's paths that the pool lacks.
    void loadPathRequest(const PoolRequestPrivate& request);
    void restoreMembersCallback(PRPVirtualPath request);
    // Takes a moved folder's own live and deleted items into the context,
    // the deleted ones given the new folder at once (nobody shows them).
    void takeMovedFolderItems(const QString& from, const QString& to, ChangeContext* context);
    // Puts them into the destination folder beside what it holds.
    void placeMovedFolderItems(const QString& to, const ChangeContext& context);
    // Reports the pool's own items among those a filter let in (out), per
    // folder; a search's only once each.
    // The entry of a loaded smart collection takes the verdicts; ids keeps
    // only the items that really entered (left) it.
    void keepFilteredInStep(const VirtualPath& path, const MediaList& own, bool in, QSet<QUuid>& ids);
    void reportFiltered(const UniPath& path, const MediaList& mis, const QVariant& data, bool in);
    // A collection of the path over the given items (those its filter keeps).
    static OrderedMediaCollection pathCollection(const VirtualPath& path, bool recursive, const MediaList& items);
    // The folder pool's collection of a folder, one group per folder, under
    // the path's own parameters; copies for another thread. Takes no lock.
    OrderedMediaCollection heldFolderCollection(const VirtualPath& path, bool recursive, bool* needsLoad) const;
    // The folder pool's items that a path's filter keeps, as handed out to
    // the calling thread.
    MediaList itemsOfPath(const VirtualPath& path, bool recursive) const;
    bool virtualPathNeedsLoad(const VirtualPath& path, bool recursive) const;
    void queueVirtualPathLoad(const VirtualPath& path, bool recursive, bool urgent);
    void holdVirtualPathItems(const VirtualPath& path, const MediaList& loaded);
    void finishVirtualPathLoad(const MediaItemsRequest& req, bool success);
    // Queues a path request: its paths' items are loaded, then the edit runs
    // on the updater's thread; the request ends done when the edit was
    // made, failed when it was refused or the items could not be read.
    PoolRequest* startPathRequest(const PRPVirtualPath& request);
    // Queues the request for the database thread; once that thread has
    // ended the request fails instead, for its caller to ask again.
    void queueRequest(const PoolRequestPrivate& request);
    // Path edits still to run fail from now on (the database thread is
    // finishing).
    void closeEdits();
    // members receives copies of the items by the path each held.
    // The id cache learns each copy put into memory.
    void registerCopies(const MediaList& copies);
    // The path edits: the path's items (and with recursive its branch's)
    // are taken from the path index, the updater changes the items, and the
    // catalog rows of the items and of the old paths follow. Each refuses
    // (false) a path that is not fully loaded as it needs.
    bool deletePathInMemory(const VirtualPath& path, bool recursive, VirtualPathMembers* members = nullptr);
    // Gives the items still in the pool their recorded paths back; false
    // when none of them is left.
    bool restoreMembersInMemory(const VirtualPathMembers& members, int* missing);
    bool movePathInMemory(const VirtualPath& from, const VirtualPath& to, bool recursive);
    bool copyPathInMemory(const VirtualPath& from, const VirtualPath& to, bool recursive);
    // A keyword or collection path with at least one level.
    static bool isEditablePath(const VirtualPath& path);
    // Gives the items to a key, with the key's own when it has some; a new
    // key is fully loaded. Called under m_virtualPathsMutex.
    bool placeAtNewKey(const VirtualPath& key, VirtualPathKeyOrderedPool::ItemSet& items);
    static MediaList sortedItems(const VirtualPathKeyOrderedPool::ItemSet& items);
    void rewritePaths(const QList<QPair<MediaItemPtr, VirtualPaths>>& changes);
    // Keyword and collection paths, which the virtual-path store holds.
    static bool isStorePath(const VirtualPath& path);
    // Adds the keyword and collection paths to the store's all-paths preset.
    static void registerPaths(const VirtualPathSet& paths);

    DBIdProvider m_ids;
    std::weak_ptr<DBThread> m_dbThread;
    const int m_catalogGeneration;
    MediaItemsPoolLoader* m_loader;
    mutable QReadWriteLock m_foldersLock;
    FolderKeyOrderedPool m_folderPool;
    // Load states of keyword paths, collections and smart collections;
    // their items are found among the folder pool's.
    VirtualPathKeyOrderedPool m_virtualPathPool;
    mutable QMutex m_virtualPathsMutex;
    MediaItemsUpdaterPrivate* m_updater;
    // The deletes and moves under way, innermost last (updater's thread).
    QVector<ChangeContext> m_changeContexts;
    VirtualPathsUpdaterPrivate* m_virtualPathsUpdater;
    // The thread running one of the pool's own path edits, while it runs.
    std::atomic<QThread*> m_pathEditThread { nullptr };
    std::unique_ptr<MediaFilesPoolPrivate> m_mediaFiles;
    DBOpsBuffer* m_dbOpsBuffer;
    DBOpsUncommitedCache* m_uncommittedCache;
    QHash<DBOp*, QPair<DBOperationType, MediaList>> m_runningDBOps;
    // Who waits for the changes given so far to be committed (whenWritten).
    QList<QPair<QPointer<QObject>, std::function<void()>>> m_writtenWaiters;
    QTimer* m_pendingUpdatesTimer;
    // Both used on the pool's thread only.
    PendingWriteDeadline m_pendingDeadline { kPendingUpdatesMs };
    QElapsedTimer m_pendingClock;
    mutable QReadWriteLock m_pendingUpdatesLock;
    QHash<QUuid, MediaItemPtr> m_pendingUpdates;
    // Pending copies the uncommitted cache has not seen yet.
    QSet<QUuid> m_unfilteredUpdates;
    // Requests in arrival order; those waiting for a load, by id (database
    // thread only).
    QMutex m_requestsMutex;
    QList<PoolRequestPrivate> m_requests;
    // Set when the database thread has ended: a request then fails at once.
    bool m_requestsEnded = false;
    // Held while a path edit runs; closed as the database thread finishes,
    // after which an edit fails instead of running.
    QMutex m_editsMutex;
    bool m_editsClosed = false;
    QHash<QUuid, PoolRequestPrivate> m_loadingRequests;
    QMutex m_loadsMutex;
    // The folder and path loads queued, with the most urgent priority asked.
    QHash<QPair<QString, bool>, int> m_loadingFolders;
    QSet<QUuid> m_loadingHashes;
    QMutex m_waitMutex;
    QWaitCondition m_waitCondition;
    quint64 m_flushesAsked = 0;
    quint64 m_flushesDone = 0;
    int m_hashLoadTries = 0;
    int m_flushRegistration = 0;
    // The search under way and the id its uncommitted-change verdicts carry
    // (null until its catalog answer came); verdicts of earlier searches are
    // dropped.
    mutable QMutex m_searchMutex;
    MediaItemsRequest m_searchRequest;
    QUuid m_currentSearchId;
    QSet<QUuid> m_foundItems;
};
