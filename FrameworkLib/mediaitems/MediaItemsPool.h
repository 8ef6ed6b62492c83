#pragma once

#include "AbstractMediaItemsPoolPrivate.h"
#include "MediaParams.h"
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
//
// It also keeps, per name, the edits of the images a host plug-in handed
// over (the static functions), which the plug-in server reads.
class MediaItemsPool : public QObject
{
    Q_OBJECT
public:
    explicit MediaItemsPool(const QString& name, int urgent = 0, QObject* parent = nullptr);
    ~MediaItemsPool() override;

    QString name() const { return m_name; }
    // The pool private; null only in a run that needs the catalog and has
    // not opened it yet (asked again at every call).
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
    // Every item of the item's file, through a request of the pool's (null
    // when there is no pool or it cannot answer such requests).
    PoolRequest* submitRequest(const MediaItemPtr& item);

    // A facade of the process's own, made on first use.
    static MediaItemsPool* instance();

    // The edits the host handed over under this facade's name.
    int itemCount() const;
    bool hasItems() const { return itemCount() > 0; }
    // The first item's edit; false, nothing written, when there is none.
    bool firstItemParameters(MediaParams& params) const;
    static void addItem(const QString& name, const MediaParams& params);
    static void clear(const QString& name);

signals:
    void mediaItemAdded(MediaItemPtr mi);
    void moreMediaItems(VirtualPath vp, MediaList mis, bool more);
    void mediaItemsAvailable(MediaList mis, bool more);
    void mediaFilesLoadFinished(QUuid hash, MediaFileList mfl);
    void mediaFilesLoadFailed(QUuid hash);
    void mediaFoldersRetrieved(QString folder, QStringList folders);
    void mediaItemsFound(UniPath path, QSet<QUuid> mis);
    void mediaItemsSearchFailed(UniPath path);
    // A load this facade asked for failed; its last batch follows.
    void virtualPathLoadFailed(VirtualPath vp);

private slots:
    void onVirtualPathLoaded(VirtualPath vp, bool recursive, MediaList mis, bool more);

private:
    MediaItemsWatcher* singleWatcher(int mode);
    MediaItemsWatcher* replaceItemsWatcher(bool withBatches);

    QString m_name;
    int m_urgent;
    AbstractMediaItemsPoolPrivate::Ptr m_pool;
    QPointer<MediaItemsWatcher> m_itemsWatcher;
    QPointer<MediaItemsWatcher> m_searchWatcher;
};

// The text from the last "." on, the dot included; empty without a dot.
QString extractExt(const QString& fileName);
