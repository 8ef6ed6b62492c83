#pragma once

#include "MediaList.h"
#include "UniPath.h"
#include "VirtualPath.h"

#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUuid>
#include <QVariant>

class AbstractMediaItemsPoolPrivate;

// Follows, for one request of a pool client, what the pool announces to
// every client, keeps what belongs to the watched path and re-emits it on
// the watcher's own thread. Modes: 0 the client's current listing (stays),
// 1 the load of one folder or virtual path and 2 the subfolders of a folder
// (both delete themselves when their answer was given), 3 one search (it
// stays, its client replaces it), 4 the load of the folders of a virtual
// path (as 1). A load that fails ends like one that finished, after
// virtualPathLoadFailed; subfolders that cannot be read end with
// mediaFoldersLoadFailed.
class MediaItemsWatcher : public QObject
{
    Q_OBJECT
public:
    enum Mode { Listing = 0, PathLoad = 1, Subfolders = 2, Search = 3, PathFolders = 4 };

    explicit MediaItemsWatcher(int mode, QObject* parent = nullptr);

    // The folder text that stands for every folder ("*").
    static QString allFolders() { return QStringLiteral("*"); }

    int mode() const { return m_mode; }
    VirtualPath path() const { return m_path; }
    bool isPending() const { return m_pending; }

    // Called by the pool inside an operation that took the watcher.
    void watch(AbstractMediaItemsPoolPrivate* pool, const VirtualPath& path, bool recursive, bool pending);
    // The same for the search of the scope with that id: only its own
    // answers are passed on.
    void watchSearch(AbstractMediaItemsPoolPrivate* pool, const VirtualPath& scope, bool recursive, const QUuid& searchId);
    QUuid searchId() const { return m_searchId; }

signals:
    void mediaItemAdded(MediaItemPtr mi);
    void virtualPathLoaded(VirtualPath vp, bool recursive, MediaList mis, bool more);
    void virtualPathLoadFailed(VirtualPath vp, bool recursive);
    void mediaFoldersRetrieved(QString folder, QStringList folders);
    void mediaFoldersLoadFailed(QString folder);
    void mediaItemsFound(UniPath path, QSet<QUuid> mis);
    void mediaItemsSearchFailed(UniPath path);
    // Items of one folder that entered or left the watched search or
    // dynamic path through changes the catalog has not committed yet.
    void mediaItemsFilteredIn(UniPath path, QString folder, MediaList mis, QVariant data);
    void mediaItemsFilteredOut(UniPath path, QString folder, MediaList mis, QVariant data);

private slots:
    void onMediaItemAdded(MediaItemPtr mi);
    void onVirtualPathLoaded(VirtualPath vp, bool recursive, MediaList mis);
    void onVirtualPathLoadFinished(VirtualPath vp, bool recursive);
    void onVirtualPathLoadFailed(VirtualPath vp, bool recursive);
    void onMediaFoldersRetrieved(QString folder, QStringList folders);
    void onMediaFoldersLoadFailed(QString folder);
    void onMediaItemsFound(QUuid searchId, QSet<QUuid> mis);
    void onMediaItemsSearchFailed(QUuid searchId);
    void onMediaItemsFilteredIn(UniPath path, QString folder, MediaList mis, QVariant data);
    void onMediaItemsFilteredOut(UniPath path, QString folder, MediaList mis, QVariant data);

private:
    bool matches(const VirtualPath& candidate) const;
    void connectFilterNotices(AbstractMediaItemsPoolPrivate* pool);
    bool acceptsFilterNotice(const UniPath& path, const QVariant& data);
    void finish();

    int m_mode;
    VirtualPath m_path;
    bool m_matchAll = false;
    bool m_recursive = true;
    bool m_pending = true;
    QUuid m_searchId;
};
