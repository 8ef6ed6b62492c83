/*
 * Narrows the pool's notices to one path or one search and emits those that fit as its own
 * signals. watch() or watchSearch() stores what to look for and makes the connections; the slots
 * then test each notice against the path, the search id or the pending flag. The connections are
 * queued, so a notice can arrive after the awaited answer, and the slots for loads therefore check
 * the pending flag. In the one-answer modes finish() also deletes the watcher, while listings and
 * searches go on listening.
 */
#include "MediaItemsWatcher.h"

#include "AbstractMediaItemsPoolPrivate.h"

namespace {

// An invalid path and a valid one without fragments both count as root.
bool isRootLike(const VirtualPath& path)
{
    return !path.isValid() || path.fragments().isEmpty();
}

} // namespace

MediaItemsWatcher::MediaItemsWatcher(int mode, QObject* parent)
    : QObject(parent)
    , m_mode(mode)
{
}

// The pool's notices are connected by name, so that no connection holds a
// slot object: Qt 5.15 can lose the last reference to one when the pool's
// thread queues a notice while the watcher, done or dropped, is deleted.
void MediaItemsWatcher::watch(AbstractMediaItemsPoolPrivate* pool, const VirtualPath& path, bool recursive, bool pending)
{
    // These modes wait for one answer and then delete the watcher. finish() tests the same three,
    // so a new mode of this kind has to be added in both places.
    const bool selfDeleting = m_mode == PathLoad || m_mode == Subfolders || m_mode == PathFolders;
    if (!pool || isRootLike(path)) {
        // Deferred, because the caller is still using the object when this call returns.
        if (selfDeleting)
            deleteLater();
        return;
    }
    m_path = path;
    // With this path every candidate fits, whatever its scheme, so matches() and
    // onMediaItemAdded() skip their comparisons.
    m_matchAll = path == VirtualPath::parseFolder(allFolders());
    m_recursive = recursive;
    m_pending = pending;
    const auto queued = Qt::QueuedConnection;
    // Signatures given as text are checked only at run time, and queued arguments need types
    // registered with Qt's meta-type system. This connection does not depend on a pending load, so
    // a listing keeps hearing of added items after its load has ended.
    if (m_mode == Listing)
        connect(pool, SIGNAL(mediaItemAdded(MediaItemPtr)), this, SLOT(onMediaItemAdded(MediaItemPtr)), queued);
    // A listing of a smart collection follows its uncommitted changes
    // whether or not a load is pending.
    if (m_mode == Listing && path.isDynamic())
        connectFilterNotices(pool);
    // With no load to wait for, the one-answer modes end here without emitting a result.
    if (!pending) {
        if (selfDeleting)
            finish();
        return;
    }
    if (m_mode == Subfolders) {
        connect(pool, SIGNAL(mediaFoldersRetrieved(QString, QStringList)), this,
                SLOT(onMediaFoldersRetrieved(QString, QStringList)), queued);
        connect(pool, SIGNAL(mediaFoldersLoadFailed(QString)), this, SLOT(onMediaFoldersLoadFailed(QString)), queued);
        return;
    }
    connect(pool, SIGNAL(virtualPathLoaded(VirtualPath, bool, MediaList)), this,
            SLOT(onVirtualPathLoaded(VirtualPath, bool, MediaList)), queued);
    connect(pool, SIGNAL(virtualPathLoadFinished(VirtualPath, bool)), this,
            SLOT(onVirtualPathLoadFinished(VirtualPath, bool)), queued);
    connect(pool, SIGNAL(virtualPathLoadFailed(VirtualPath, bool)), this,
            SLOT(onVirtualPathLoadFailed(VirtualPath, bool)), queued);
}

bool MediaItemsWatcher::matches(const VirtualPath& candidate) const
{
    if (m_matchAll)
        return true;
    if (!m_recursive)
        return candidate == m_path;
    // watch() takes no root-like path, so for a watcher it has set up a root-like candidate is
    // refused here.
    if (isRootLike(candidate))
        return isRootLike(m_path);
    return candidate.toString().startsWith(m_path.toString());
}

void MediaItemsWatcher::finish()
{
    // Cleared first: deleteLater() acts only once control is back in the event loop, and load
    // notices already queued may still reach the slots before that.
    m_pending = false;
    if (m_mode == PathLoad || m_mode == Subfolders || m_mode == PathFolders) {
        // Taken from its parent at once, so it no longer shows among the parent's children while
        // the deletion is waiting.
        setParent(nullptr);
        deleteLater();
    }
}

void MediaItemsWatcher::onMediaItemAdded(MediaItemPtr mi)
{
    if (!mi)
        return;
    // A folder path is compared with the folder of the item's file, any other path with the item's
    // virtual paths. An item that has only a descendant of the watched path is accepted by a
    // recursive listing and refused by a plain one.
    bool accepted = m_matchAll;
    if (!accepted && m_path.schemeType() == VirtualPath::FolderScheme)
        accepted = matches(VirtualPath::parseFolder(mi->filePath().folder()));
    else if (!accepted)
        accepted = mi->virtualPaths().contains(m_path) || (m_recursive && mi->virtualPaths().containsDescendantOf(m_path));
    if (accepted)
        emit mediaItemAdded(mi);
}

void MediaItemsWatcher::onVirtualPathLoaded(VirtualPath vp, bool, MediaList mis)
{
    if (m_pending && matches(vp))
        emit virtualPathLoaded(vp, m_recursive, mis, true);
}

void MediaItemsWatcher::onVirtualPathLoadFinished(VirtualPath vp, bool recursive)
{
    // A recursive watcher waits for the end of a recursive load and ignores that of a plain one; a
    // plain watcher accepts either.
    if (!m_pending || (m_recursive && !recursive) || !matches(vp))
        return;
    emit virtualPathLoaded(vp, m_recursive, MediaList(), false);
    finish();
}

void MediaItemsWatcher::onVirtualPathLoadFailed(VirtualPath vp, bool recursive)
{
    if (!m_pending || (m_recursive && !recursive) || !matches(vp))
        return;
    emit virtualPathLoadFailed(vp, m_recursive);
    // The failure is followed by the same closing empty batch as a success, so a listener waiting
    // for the end gets it in both cases.
    emit virtualPathLoaded(vp, m_recursive, MediaList(), false);
    finish();
}

void MediaItemsWatcher::onMediaFoldersRetrieved(QString folder, QStringList folders)
{
    if (!m_pending || !matches(VirtualPath::parseFolder(folder)))
        return;
    emit mediaFoldersRetrieved(folder, folders);
    finish();
}

void MediaItemsWatcher::onMediaFoldersLoadFailed(QString folder)
{
    if (!m_pending || !matches(VirtualPath::parseFolder(folder)))
        return;
    emit mediaFoldersLoadFailed(folder);
    finish();
}

void MediaItemsWatcher::watchSearch(AbstractMediaItemsPoolPrivate* pool, const VirtualPath& scope, bool recursive,
                                    const QUuid& searchId)
{
    // A refused call makes no connection and leaves the search id null.
    if (!pool || searchId.isNull())
        return;
    m_path = scope;
    m_recursive = recursive;
    m_pending = true;
    m_searchId = searchId;
    const auto queued = Qt::QueuedConnection;
    // To be in place before the search starts: a signal emitted before its connection exists is
    // not delivered later.
    connect(pool, SIGNAL(mediaItemsFound(QUuid, QSet<QUuid>)), this, SLOT(onMediaItemsFound(QUuid, QSet<QUuid>)),
            queued);
    connect(pool, SIGNAL(mediaItemsSearchFailed(QUuid)), this, SLOT(onMediaItemsSearchFailed(QUuid)), queued);
    connectFilterNotices(pool);
}

void MediaItemsWatcher::connectFilterNotices(AbstractMediaItemsPoolPrivate* pool)
{
    const auto queued = Qt::QueuedConnection;
    connect(pool, SIGNAL(mediaItemsFilteredIn(UniPath, QString, MediaList, QVariant)), this,
            SLOT(onMediaItemsFilteredIn(UniPath, QString, MediaList, QVariant)), queued);
    connect(pool, SIGNAL(mediaItemsFilteredOut(UniPath, QString, MediaList, QVariant)), this,
            SLOT(onMediaItemsFilteredOut(UniPath, QString, MediaList, QVariant)), queued);
}

bool MediaItemsWatcher::acceptsFilterNotice(const UniPath& path, const QVariant& data)
{
    // A search takes the notices of its own search only: every facade's
    // watchers hear the pool's notices. A listing's pending load goes on
    // (its last batch must still arrive).
    if (m_mode == Search) {
        // The null test matters because two null ids compare equal: without it, a watcher with no
        // search would accept a notice carrying a null id.
        return !m_searchId.isNull() && data.canConvert<QUuid>() && data.value<QUuid>() == m_searchId;
    }
    // The notice must name exactly the watched path; the recursive flag plays no part.
    return m_mode == Listing && m_path.isDynamic() && path.kind() == UniPath::VirtualPathKind
        && path.virtualPath() == m_path;
}

void MediaItemsWatcher::onMediaItemsFilteredIn(UniPath path, QString folder, MediaList mis, QVariant data)
{
    if (acceptsFilterNotice(path, data))
        emit mediaItemsFilteredIn(path, folder, mis, data);
}

void MediaItemsWatcher::onMediaItemsFilteredOut(UniPath path, QString folder, MediaList mis, QVariant data)
{
    if (acceptsFilterNotice(path, data))
        emit mediaItemsFilteredOut(path, folder, mis, data);
}

void MediaItemsWatcher::onMediaItemsFound(QUuid searchId, QSet<QUuid> mis)
{
    if (m_searchId.isNull() || searchId != m_searchId)
        return;
    // finish() is not called: the watcher stays connected and goes on passing this search's filter
    // notices after the result.
    m_pending = false;
    emit mediaItemsFound(UniPath(m_path, m_recursive ? 1 : 0), mis);
}

void MediaItemsWatcher::onMediaItemsSearchFailed(QUuid searchId)
{
    if (m_searchId.isNull() || searchId != m_searchId)
        return;
    m_pending = false;
    // Only the failure is told; no empty result follows, unlike a failed path load.
    emit mediaItemsSearchFailed(UniPath(m_path, m_recursive ? 1 : 0));
}
