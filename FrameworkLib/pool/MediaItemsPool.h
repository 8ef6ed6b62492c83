#pragma once

#include "AbstractMediaItemsPoolPrivate.h"
#include "MediaCollectionKey.h"
#include "MediaCollectionParams.h"
#include "MediaParams.h"
#include "OrderedMediaCollection.h"
#include "UniPath.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class MediaItemsWatcher;
class PoolRequest;

// The object through which a part of the program uses the media items pool
// of the process. Any thread may make any number of them; all share the one
// pool private and call it on the caller's thread. Answers that need a load
// arrive later on the facade's own thread, through its watchers, as
// moreMediaItems batches whose last one says more = false.
class MediaItemsPool : public QObject
{
    Q_OBJECT
public:
    // Whether the facade may make the pool of the process. A part that
    // works only over the catalog has no pool until there is one or the
    // catalog opens: it never makes the pool without a catalog, which would
    // keep the catalog from opening later.
    enum class Making { AnyPool, CatalogPoolOnly };

    explicit MediaItemsPool(const QString& name, int urgent = 0, QObject* parent = nullptr,
                            Making making = Making::AnyPool);
    ~MediaItemsPool() override;

    QString name() const { return m_name; }
    // The pool private; null only in a run that needs the catalog, or for
    // a facade that takes only the catalog's pool, while the catalog is not
    // open yet (asked again at every call). Once a catalog opened later has
    // a pool of its own, the facade holds that one and says poolReplaced().
    AbstractMediaItemsPoolPrivate::Ptr pool();

    // Every item the pool holds now, and every item added later
    // (mediaItemAdded).
    MediaList watchAllMediaItems();
    MediaList folderMediaItems(const QString& folder, bool recursive, bool* more = nullptr);
    // As folderMediaItems, and items added to the folder later are reported.
    MediaList watchFolderMediaItems(const QString& folder, bool recursive, bool* more = nullptr);
    MediaFileList folderMediaFiles(const QString& folder, bool* more = nullptr);
    bool loadFolder(const QString& folder, bool recursive);
    QStringList subfolders(const QString& folder, bool* more = nullptr);
    // Starts a search of the scope, giving up this facade's search before
    // (its answers no longer arrive). The found edit ids arrive through
    // mediaItemsFound, a failure through mediaItemsSearchFailed; *more
    // tells whether a search runs.
    QSet<QUuid> searchMediaItems(const SearchTextParser& query, const VirtualPath& scope, bool recursive,
                                 bool* more = nullptr);
    // The items of a folder, keyword path, collection or smart collection
    // (recursive: with the paths below it) held now, as a collection tied
    // to the path; *complete tells whether they are all in memory (nothing
    // is loaded). A path without scheme or levels, or a smart collection
    // without a query, answers an empty collection.
    OrderedMediaCollection cachedVirtualPathItems(const VirtualPath& vp, bool recursive, bool* complete = nullptr);
    // As above, and what is missing is loaded: its batches arrive through
    // moreMediaItems, items added later through mediaItemAdded, and, for a
    // smart collection, the items that enter or leave it through
    // mediaItemsFilteredIn/Out. Replaces this facade's listing before.
    OrderedMediaCollection virtualPathItems(const VirtualPath& vp, bool recursive, bool* more = nullptr);
    // The folders that hold the path's items; when *more, the rest is
    // loaded and virtualPathFoldersLoaded says when it is in memory.
    QSet<QString> virtualPathFolders(const VirtualPath& vp, bool recursive, bool* more = nullptr);
    // A model's source: as virtualPathItems, *complete telling whether the
    // answer is the whole source. An empty path only stops the listing
    // before (an empty collection).
    OrderedMediaCollection watchPath(const VirtualPath& vp, bool recursive, bool* complete = nullptr);
    // What the pool holds for the path now, without watching or loading.
    OrderedMediaCollection mediaItemsForPath(const VirtualPath& vp, bool recursive, bool* complete = nullptr);
    // The sort property and fixed key of a collection of the scope sorted
    // by the property (see pathCollectionParams).
    static MediaCollectionKey paramsForSource(MediaItemPropertyID property, const UniPath& scope);
    // An object with a slot inspect(MediaList) that sees every list of
    // items a path load brings into the pool; the facade owns it (null
    // removes the one before). setItemsWatcher is the same.
    void setInspector(QObject* inspector);
    void setItemsWatcher(QObject* watcher) { setInspector(watcher); }
    QObject* inspector() const { return m_inspector; }
    // Every item of the item's file, through a request of the pool's (null
    // when there is no pool or it cannot answer such requests).
    PoolRequest* submitRequest(const MediaItemPtr& item);
    // The items the pool holds at the item's file path, master first (empty
    // when none); *notLoaded tells that the file's folder is not in memory,
    // when requestItemAtFilePath loads it and answers the same.
    VirtualMediaItem itemAtFilePath(const MediaItemPtr& item, bool* notLoaded);
    PoolRequest* requestItemAtFilePath(const MediaItemPtr& item) { return submitRequest(item); }

    // Debugging checks of what the pool holds at and below a folder: its
    // own records, against the folder on disk, and against the disk and the
    // catalog. They write their findings to the debug output only and
    // change nothing; false when there is no pool to ask.
    bool checkPoolConsistency(const QString& folder);
    bool checkPoolVsFS(const QString& folder);
    bool checkPoolVsFSVsDB(const QString& folder);

    // A facade of the process's own, made on first use.
    static MediaItemsPool* instance();

    // The first item the pool holds (in a plug-in launch, the host's
    // image); null when it holds none.
    MediaItemPtr firstItem();
    // That item's edit; false, nothing written, when there is no such item.
    bool firstItemParameters(MediaParams& params);

signals:
    void mediaItemAdded(MediaItemPtr mi);
    void moreMediaItems(VirtualPath vp, MediaList mis, bool more);
    void mediaItemsAvailable(MediaList mis, bool more);
    void mediaFilesLoadFinished(QUuid hash, MediaFileList mfl);
    void mediaFoldersRetrieved(QString folder, QStringList folders);
    // The subfolders this facade asked for could not be read.
    void mediaFoldersLoadFailed(QString folder);
    void mediaItemsFound(UniPath path, QSet<QUuid> mis);
    void mediaItemsSearchFailed(UniPath path);
    // A load this facade asked for failed; its last batch follows.
    void virtualPathLoadFailed(VirtualPath vp);
    // Items of one folder that entered (left) this facade's search or the
    // smart collection it lists, before the catalog has the change.
    void mediaItemsFilteredIn(UniPath path, QString folder, MediaList mis, QVariant data);
    void mediaItemsFilteredOut(UniPath path, QString folder, MediaList mis, QVariant data);
    void virtualPathFoldersLoaded(VirtualPath vp);
    // The facade moved to the pool of a catalog opened later: what it
    // listed or watched before is to be asked for again.
    void poolReplaced();
    // The catalog of the facade's pool closed: its listings end no more.
    void poolEnded();

private slots:
    void onVirtualPathLoaded(VirtualPath vp, bool recursive, MediaList mis, bool more);
    void onAnyVirtualPathLoaded(VirtualPath vp, bool recursive, MediaList mis);
    void onVirtualPathFoldersLoaded(VirtualPath vp, bool recursive, MediaList mis, bool more);

private:
    MediaItemsWatcher* singleWatcher(int mode);
    static void dropWatcher(QPointer<MediaItemsWatcher>& watcher);
    MediaItemsWatcher* replaceItemsWatcher(bool withBatches);
    void connectFilterNotices(MediaItemsWatcher* watcher);
    // A path the pool can answer for: a scheme and levels, and a query
    // when it is a smart collection.
    static bool isUsable(const VirtualPath& vp);
    // Connects the pool's path loads to the inspector while there is one.
    void followLoadsForInspector();
    // Leaves the pool held before: its connections and watchers.
    void releasePool();

    QString m_name;
    int m_urgent;
    Making m_making;
    AbstractMediaItemsPoolPrivate::Ptr m_pool;
    // The pool replacements and catalog openings the held pool is of.
    int m_poolGeneration = -1;
    int m_catalogGeneration = -1;
    QPointer<MediaItemsWatcher> m_itemsWatcher;
    QPointer<MediaItemsWatcher> m_searchWatcher;
    QPointer<MediaItemsWatcher> m_foldersWatcher;
    QPointer<QObject> m_inspector;
    QMetaObject::Connection m_inspection;
};

// The text from the last "." on, the dot included; empty without a dot.
QString extractExt(const QString& fileName);

// The parameters of an empty collection of a path, sorted by the property;
// asked with MPR_Path for a virtual path, the collection has the path as
// its one key (MPR_Query for a smart collection, else MPR_VirtualPaths).
// The path's filter is set too.
MediaCollectionParams pathCollectionParams(MediaItemPropertyID property, const UniPath& path);
