#pragma once

#include "MediaFilesPoolPrivate.h"
#include "MediaList.h"
#include "OrderedMediaCollection.h"
#include "UniPath.h"
#include "PoolRequestPrivate.h"
#include "SearchTextParser.h"
#include "VirtualMediaItem.h"
#include "VirtualPath.h"

#include <QHash>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QStringList>
#include <QUuid>

#include <functional>
#include <memory>

class DBThread;
class MediaItemsWatcher;
class PoolRequest;

// The interface of the one media items pool of the process. Every facade
// calls it on its own thread; answers that need the catalog come later
// through the watcher handed in and the signals below. Two forms exist: over
// the catalog on its database thread (MediaItemsPoolPrivate) and without one
// (LiteMediaItemsPoolPrivate). Folders are texts in the form of toFolderPath.
class AbstractMediaItemsPoolPrivate : public QObject
{
    Q_OBJECT
public:
    using Ptr = std::shared_ptr<AbstractMediaItemsPoolPrivate>;

    ~AbstractMediaItemsPoolPrivate() override;

    // The pool of the process, created by the first caller: over the catalog
    // when a database thread is offered or the catalog is open, otherwise
    // without a catalog; the kind never changes afterwards. When a catalog is
    // required (a standalone run) and none is open yet, nothing is created:
    // the result is null, a log line says why, and a later call made once
    // the catalog is open gets the catalog pool. A catalog opened after an
    // earlier one closed gets a new pool over its own thread (never one
    // still closing); the pool before says replaced() to its holders.
    static Ptr instance(const std::shared_ptr<DBThread>& thread = nullptr);
    // Counts the pools that took an earlier one's place: a holder whose
    // count differs holds a pool of a closed catalog.
    static int generation();
    // As instance(), but never makes the pool without a catalog itself: the
    // pool of the process once there is one, else null until the catalog is
    // open (also while the catalog of the process's pool is closed). For a
    // part that works only over the catalog, which must not leave the
    // process a pool that keeps the catalog from opening later.
    static Ptr catalogInstance();
    static void setCatalogRequired(bool required);
    // Whether the pool of the process works without a catalog.
    static bool hasNoDatabase();

    virtual void dumpPool() = 0;
    // The items of a folder (and below it, recursive) held in memory, and
    // whether a load was queued; the loaded items reach the watcher.
    virtual QPair<MediaList, bool> folderMediaItems(const QString& folder, bool recursive, bool urgent,
                                                    MediaItemsWatcher* watcher) = 0;
    virtual QPair<MediaFileList, bool> folderMediaFiles(const QString& folder, MediaItemsWatcher* watcher);
    virtual QPair<QStringList, bool> subfolders(const QString& folder, MediaItemsWatcher* watcher);
    // The record of a file; notLoaded is set when its folder is not in memory.
    virtual MediaFile mediaFile(const FilePathString& path, bool& notLoaded);
    // The pool's items of the given ones (same file, virtual file name and
    // id); items of folders not in memory are passed over. Without a
    // catalog: none, notLoaded left alone.
    virtual MediaList findMediaItems(const MediaList& items, bool& notLoaded);
    // The pool's items of the file of the vmi's item, master first, its
    // copies after; an invalid item for an empty path or a file without
    // items, notLoaded set when the file's folder is not in memory. Without
    // a catalog: an invalid item, notLoaded left alone.
    virtual VirtualMediaItem virtualMediaItem(const VirtualMediaItem& vmi, bool& notLoaded);
    virtual bool loadFolder(const QString& folder, bool recursive, bool urgent, MediaItemsWatcher* watcher) = 0;
    // The items of a folder, keyword path, collection or smart collection
    // held in memory (recursive: with the paths below it), as a collection
    // tied to the path; *loading tells whether more are to come. The cached
    // form queues nothing; the other queues the load and hands the watcher
    // the path. Without a catalog: an empty collection, loading false.
    virtual OrderedMediaCollection cachedVirtualPathItems(const VirtualPath& vp, bool recursive, bool* loading);
    virtual OrderedMediaCollection virtualPathItems(const VirtualPath& vp, bool recursive, bool* loading, bool urgent,
                                                    MediaItemsWatcher* watcher);
    // The folders that hold the path's items; without a catalog an empty
    // set (*loading left alone).
    virtual QSet<QString> virtualPathFolders(const VirtualPath& vp, bool recursive, bool* loading, bool urgent,
                                             MediaItemsWatcher* watcher);
    // Starts a search of a folder or virtual path (the catalog form only):
    // an empty set now and whether a search runs; its id, for the answers
    // of mediaItemsFound and mediaItemsSearchFailed, in *searchId. Without
    // a catalog no search runs.
    virtual QPair<QSet<QUuid>, bool> searchMediaItems(const SearchTextParser& search, const VirtualPath& scope,
                                                      bool recursive, bool urgent, MediaItemsWatcher* watcher,
                                                      QUuid* searchId = nullptr);
    // Whether a search of the scope can run: it asks for words, criteria
    // or keywords, and the scope names a folder or path (a smart collection
    // with its query).
    static bool isSearchable(const SearchTextParser& search, const VirtualPath& scope);

    // File and folder changes (record side at once, items a moment later on
    // the updater's thread).
    virtual void addMediaItems(const QString& folder, const MediaFileList& files);
    virtual void delMediaItem(const MediaFile& file);
    virtual void moveMediaItem(const MediaFile& from, const MediaFile& to);
    virtual void updateSidecarFile(const MediaFile& file, const QDateTime& timestamp);
    // The record of a file replaced by the item's (same path), and the file's
    // items by the source's items and copies; mediaFileChanged also gives
    // them the source's file record.
    virtual void updateMediaItem(const MediaFile& dst, const VirtualMediaItem& src, bool mediaFileChanged);
    // Carries a value of the white point or the file validity that a
    // detached copy took into the pool's own item; false for any other
    // property (nothing happens). No value argument: the value is the one
    // the copy carries, which the pool's item takes as it is.
    virtual bool updateMediaItemProperty(const MediaItemPtr& item, int property);
    // The source file leaves the pool (its record and items are purged);
    // with copyData the target's items first take the source's catalog data.
    virtual void copyMediaItem(const MediaFile& source, const VirtualMediaItem& target, bool copyData);
    // The values read from a file (an item marked filled, with its copies)
    // go into the pool's item of that file, which has not been filled yet;
    // false when the pool cannot take them.
    virtual bool fillMediaItem(const VirtualMediaItem& vmi);
    // A file came back with the content of one that was deleted at the same
    // path: the deleted catalog entry is purged, and with update the file's
    // item first takes its catalog data (edit, ratings, keywords...).
    virtual void restoreMediaItem(const VirtualMediaItem& vmi, bool update);
    virtual void delFolder(const QString& folder, const QStringList& excluded, bool purge) = 0;
    virtual void moveFolder(const QString& from, const QString& to) = 0;

    virtual void addVirtualCopy(QObject* handler, const MediaItemPtr& copy) = 0;
    virtual void addVirtualCopies(QObject* handler, const MediaList& copies) = 0;
    virtual MediaList removeVirtualCopies(QObject* handler, const MediaList& copies);
    virtual void restoreVirtualCopies(QObject* handler, const MediaList& copies);

    // Every item of the item's file (the item and its virtual copies), as
    // private copies, through a request on the caller's thread that ends
    // done with the result or failed when the file holds no such item; the
    // file's folder is loaded first when needed. Null when the pool cannot
    // answer such requests.
    virtual PoolRequest* submitRequest(const MediaItemPtr& item);
    // The pool's items at the item's file path, master first; an empty item
    // when it holds none there, with *notLoaded set when the file's folder
    // is not in memory (a pool without catalog holds none).
    virtual VirtualMediaItem itemAtFilePath(const MediaItemPtr& item, bool* notLoaded);

    // Keyword and collection edits: a request on the caller's thread that
    // ends done, or failed when the edit was refused; null when the pool
    // cannot make such edits.
    virtual PoolRequest* deleteVirtualPath(const VirtualPath& path);
    virtual PoolRequest* moveVirtualPath(const VirtualPath& from, const VirtualPath& to);
    virtual PoolRequest* copyVirtualPath(const VirtualPath& from, const VirtualPath& to, bool recursive);
    // Gives images back the paths a delete took from them (the members the
    // delete request recorded).
    virtual PoolRequest* restoreVirtualPathMembers(const VirtualPathMembers& members);

    virtual MediaFileList mediaFilesByHash(const QUuid& hash, bool* loading) = 0;
    // The same files by path, shared rather than copied.
    virtual MediaFilesByPath mediaFilesByHashAndPath(const QUuid& hash, bool* loading);
    // The paths of the files of a hash held in memory that came since a
    // reader's last question (HashArrivals). A pool without a journal
    // answers every path in an epoch of its own each time.
    virtual HashArrivals mediaFileArrivals(const QUuid& hash, quint64 epoch, int from);
    virtual bool containsHash(const QUuid& hash) = 0;
    virtual bool isMediaFileDeleted(const MediaFile& file) = 0;
    virtual bool isDBThreadRunning() = 0;
    // Diagnostics of what the pool holds for a folder (debug output only;
    // nothing changes). Only the comparison with the disk has findings.
    virtual void checkPoolConsistency(const QString& folder);
    virtual void checkPoolVsFS(const QString& folder);
    virtual void checkPoolVsFSVsDB(const QString& folder);
    virtual bool hasPendingChanges();
    // Whether a change the pool was given is not yet committed to the
    // catalog: pending, or handed to the writer and not yet done. Any thread.
    virtual bool hasUnwrittenChanges();
    // Calls `then` on the thread of `context` once every change given to the
    // pool before this call, one still on its way to the pool's thread too,
    // is committed to the catalog (at once for a pool that writes nothing).
    virtual void whenWritten(QObject* context, std::function<void()> then);
    // Hands what is pending to the catalog's writer and waits for that hand-
    // over, at most limitMs; false when the limit passed first. The writer
    // commits it later, in order before anything queued after it.
    virtual bool waitForFlush(int limitMs = 10000);
    // Hands what is pending to the catalog's writer soon, without waiting
    // (nothing for a pool that writes nothing). Any thread.
    virtual void requestFlush();

    void registerItem(const MediaItemPtr& item, bool add);
    void registerItems(const MediaList& items, bool add);
    // The handle registered under the id; null when there is none.
    MediaItemPtr registeredItem(const QUuid& id) const;

signals:
    void mediaItemLoaded(QString folder, QString fileName, MediaItemPtr mi);
    void folderLoadFailed(QString folder, bool recursive);
    void folderLoadFinished(QString folder, bool recursive);
    // Also sent when the files could not be read: the hash then stays
    // incomplete, so the next question loads it again.
    void mediaFilesLoadFinished(QUuid hash, MediaFileList mfl);
    // The files of a content hash could not be read; mediaFilesLoadFinished
    // follows with none.
    void mediaFilesLoadFailed(QUuid hash);
    void mediaFoldersRetrieved(QString folder, QStringList folders);
    // The catalog's folders below folder could not be read; an empty list
    // would read as a tree without subfolders.
    void mediaFoldersLoadFailed(QString folder);
    // By the search's own id, not its path: two clients searching the same
    // path must each get only their own answer.
    void mediaItemsFound(QUuid searchId, QSet<QUuid> mis);
    void mediaItemsSearchFailed(QUuid searchId);
    // Items of one folder that entered (left) a search or a smart
    // collection through changes the catalog has not committed yet; data
    // names the search (its id) or is empty for a smart collection.
    void mediaItemsFilteredIn(UniPath path, QString folder, MediaList mis, QVariant data);
    void mediaItemsFilteredOut(UniPath path, QString folder, MediaList mis, QVariant data);
    void mediaItemAdded(MediaItemPtr mi);
    void virtualPathLoaded(VirtualPath vp, bool recursive, MediaList mis);
    void virtualPathLoadFailed(VirtualPath vp, bool recursive);
    void virtualPathLoadFinished(VirtualPath vp, bool recursive);
    // A pool over a catalog opened later took this one's place.
    void replaced();
    // The catalog thread of this pool has ended (its catalog closes):
    // nothing more is loaded, and nothing it listed comes to an end.
    void ended();

protected:
    AbstractMediaItemsPoolPrivate();
    static void registerMetaTypes();
    // Hands a load to a watcher: it follows the pool's signals for the path.
    void watch(MediaItemsWatcher* watcher, const VirtualPath& path, bool recursive, bool loading);

    static bool s_noDatabase;

private:
    QHash<QUuid, MediaItemPtr> m_registeredItems;
    mutable QMutex m_registeredItemsMutex;
};

Q_DECLARE_METATYPE(MediaFileList)
