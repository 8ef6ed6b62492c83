/*
 * Starts path edits as requests to the media items pool and applies them to the shared path store
 * once they succeed. A request is remembered by its id together with the pool generation it was
 * sent under, and leaves the pending table when it is done or has failed. The store answers
 * changes by posting events to its registered clients, and event turns those of the followed
 * schemes into signals. Some outcomes, such as failures, copies and restores, are signalled
 * directly from the request handlers.
 */
#include "VirtualPathsPool.h"

#include "AbstractMediaItemsPoolPrivate.h"
#include "LogToConsole.h"
#include "PoolRequest.h"
#include "PoolRequestPrivate.h"
#include "VirtualPaths.h"
#include "VirtualPathsPoolPrivate.h"

#include <algorithm>

namespace {

using Event = VirtualPathsPoolPrivate::VirtualPathPoolEvent;

// The handlers ask for index 0 or 1; a request with fewer paths gives an empty path in the signal
// instead of an access past the end.
VirtualPath pathAt(const QList<VirtualPath>& paths, int index)
{
    return index < paths.size() ? paths.at(index) : VirtualPath();
}

// A move or copy needs two usable paths, and the target must not lie below
// the source (its items would get a path the move then deletes). A target
// that differs only in letter case is a rename and goes ahead.
bool isMovable(const VirtualPath& from, const VirtualPath& to)
{
    const QString source = from.toString().toCaseFolded();
    const QString target = to.toString().toCaseFolded();
    return from.isValid() && to.isValid() && !from.isEmpty() && !to.isEmpty()
        && !(target.startsWith(source) && target != source);
}

} // namespace

VirtualPathsPool::VirtualPathsPool(QObject* parent)
    : QObject(parent)
    , m_schemes { VirtualPath::CollectionScheme, VirtualPath::KeywordScheme }
{
    VirtualPaths::registerMetaTypes();
    // For receivers on other threads of the delete's and restore's signals.
    qRegisterMetaType<VirtualPathMembers>("VirtualPathMembers");
    // From here on the store posts its events to this object.
    VirtualPathsPoolPrivate::registerPool(this);
    // Called for its side effect: an existing pool and its generation are noted now, so that its
    // later disappearance is recognised.
    mediaItemsPool();
}

// Must happen while this object is still a full client, since another thread may be posting to it.
VirtualPathsPool::~VirtualPathsPool()
{
    VirtualPathsPoolPrivate::unregisterPool(this);
}

// Answers the current pool or null. The client keeps just a weak pointer and so does not keep the
// pool alive; the shared pointer handed out does so for the length of one call.
std::shared_ptr<AbstractMediaItemsPoolPrivate> VirtualPathsPool::mediaItemsPool()
{
    std::shared_ptr<AbstractMediaItemsPoolPrivate> pool = m_mediaItemsPool.lock();
    // The pool may not exist yet when the client is made (a catalog that is
    // still opening); once held, a pool that has gone is not made again,
    // but one that took its place for a catalog opened later is taken.
    const int generation = AbstractMediaItemsPoolPrivate::generation();
    // If the pool noted under generation 3 is gone and the generation is still 3, the answer stays
    // null. At generation 4 a new one is asked for. While none was ever obtained, each call tries
    // again.
    if ((!pool && !m_hadPool) || (m_hadPool && generation != m_poolGeneration)) {
        pool = AbstractMediaItemsPoolPrivate::instance();
        m_mediaItemsPool = pool;
        m_hadPool = pool != nullptr;
        // Read again: the call may itself have made the pool over a catalog
        // opened since, and the requests sent to it are of that catalog.
        m_poolGeneration = AbstractMediaItemsPoolPrivate::generation();
    }
    return pool;
}

// Expects mediaItemsPool to have run just before, as in the public methods, because the request is
// stored under the generation noted there. A null request gives a null id and leaves nothing
// pending.
QUuid VirtualPathsPool::track(PoolRequest* request)
{
    if (!request)
        return QUuid();
    const QString key = request->data().id().toString();
    // The lambdas capture the id, not the request, and look the request up when they run. Having
    // this object as context ends the connections with it.
    connect(request, &PoolRequest::done, this, [this, key] { onPoolRequestDone(key); });
    connect(request, &PoolRequest::failed, this, [this, key] { onPoolRequestFailed(key); });
    m_pendingRequests.insert(key, { request, m_poolGeneration });
    return request->data().id();
}

// The store is not touched yet; its paths change in onPoolRequestDone, after the catalog has been
// changed.
QUuid VirtualPathsPool::deleteVirtualPath(const VirtualPath& path)
{
    const auto pool = mediaItemsPool();
    // An empty path names the whole tree of its scheme.
    if (!pool || path.isEmpty())
        return QUuid();
    return track(pool->deleteVirtualPath(path));
}

QUuid VirtualPathsPool::moveVirtualPath(const VirtualPath& from, const VirtualPath& to)
{
    const auto pool = mediaItemsPool();
    if (!pool || !isMovable(from, to))
        return QUuid();
    return track(pool->moveVirtualPath(from, to));
}

QUuid VirtualPathsPool::copyVirtualPath(const VirtualPath& from, const VirtualPath& to)
{
    const auto pool = mediaItemsPool();
    if (!pool || !isMovable(from, to))
        return QUuid();
    return track(pool->copyVirtualPath(from, to, false));
}

QUuid VirtualPathsPool::restoreVirtualPathMembers(const VirtualPathMembers& members)
{
    const auto pool = mediaItemsPool();
    if (!pool || members.isEmpty())
        return QUuid();
    return track(pool->restoreVirtualPathMembers(members));
}

// Applies a finished catalog edit to the store, under the id the caller got from track, so that
// the store's events can be matched to it.
void VirtualPathsPool::onPoolRequestDone(const QString& id)
{
    // Taking the entry out means a request is handled once; an unknown id yields a default entry
    // whose null request ends the call.
    const PendingRequest pending = m_pendingRequests.take(id);
    PoolRequest* request = pending.request;
    if (!request || request->data().d()->kind != PoolRequestPrivate::VirtualPathRequest)
        return;
    // Checked before anything reaches the store: a request sent under generation 3 that ends at
    // generation 4 is reported as belonging to a closed catalog.
    if (pending.poolGeneration != AbstractMediaItemsPoolPrivate::generation()) {
        // Carried out in a catalog that has closed since: the store now
        // holds another catalog's paths, which the edit must not change,
        // nor may it be asked for again there.
        LogToConsole(QStringLiteral("VirtualPathsPool::onPoolRequestDone: an edit of %1 was carried out in a catalog "
                                    "closed since; the open catalog's paths are left as they are.")
                         .arg(pathAt(static_cast<const PRPVirtualPath::Private*>(request->data().d())->virtualPaths, 0)
                                  .toString()));
        emit virtualPathEditOfClosedCatalog(request->data().id());
        return;
    }
    // The cast relies on the kind test above.
    const auto* data = static_cast<const PRPVirtualPath::Private*>(request->data().d());
    const QUuid requestId = request->data().id();
    const QList<VirtualPath>& paths = data->virtualPaths;
    switch (data->type) {
    case PoolRequestPrivate::DeleteVirtualPath:
        // Emitted before the store call, so directly connected receivers have the members in hand
        // by the time the store's posted events are delivered.
        emit virtualPathItemsTaken(requestId, pathAt(paths, 0), data->members());
        VirtualPathsPoolPrivate::deleteVirtualPath(pathAt(paths, 0), requestId);
        break;
    case PoolRequestPrivate::RestoreVirtualPathMembers: {
        // The paths the images hold again are known to the store again.
        VirtualPathList restored;
        // A named copy, so that both iterators of the loop belong to the same container.
        const VirtualPathMembers members = data->members();
        for (auto it = members.cbegin(); it != members.cend(); ++it) {
            if (!it.value().isEmpty())
                restored << it.key();
        }
        // Gives the store and the signal a fixed order, whatever order the container yields.
        std::sort(restored.begin(), restored.end(),
                  [](const VirtualPath& a, const VirtualPath& b) { return a.toString() < b.toString(); });
        // The paths go to the all-paths preset alone; membership in named presets is not restored
        // here. If no image holds a path, the list is empty and the signal is still sent.
        VirtualPathsPoolPrivate::addVirtualPaths(restored, VirtualPathsPoolPrivate::allPathsPresetId());
        emit virtualPathMembersRestored(requestId, restored, data->missing());
        break;
    }
    // No success signal is sent from here: the store posts a Moved event, and event turns it into
    // virtualPathMoved.
    case PoolRequestPrivate::MoveVirtualPath:
        if (paths.size() == 2)
            VirtualPathsPoolPrivate::moveVirtualPath(paths.at(0), paths.at(1), requestId);
        else
            emit virtualPathMoveFailed(requestId, pathAt(paths, 0), pathAt(paths, 1));
        break;
    case PoolRequestPrivate::CopyVirtualPath:
        if (paths.size() == 2) {
            // The store has no event for a copy, so the signal below is emitted directly. It goes
            // out before virtualPathsAdded, which waits in the event queue.
            VirtualPathsPoolPrivate::addVirtualPath(paths.at(1), VirtualPathsPoolPrivate::allPathsPresetId(), requestId);
            emit virtualPathCopied(requestId, paths.at(0), paths.at(1));
        } else {
            emit virtualPathCopyFailed(requestId, pathAt(paths, 0), pathAt(paths, 1));
        }
        break;
    default:
        break;
    }
}

// The store is not changed before success, so a failure has nothing to undo and is just logged and
// signalled. The pending entry is removed here as well.
void VirtualPathsPool::onPoolRequestFailed(const QString& id)
{
    PoolRequest* request = m_pendingRequests.take(id).request;
    if (!request || request->data().d()->kind != PoolRequestPrivate::VirtualPathRequest)
        return;
    const auto* data = static_cast<const PRPVirtualPath::Private*>(request->data().d());
    // Rebuilt from the text key, which gives the same id that track answered.
    const QUuid requestId(id);
    const VirtualPath first = pathAt(data->virtualPaths, 0);
    const VirtualPath second = pathAt(data->virtualPaths, 1);
    switch (data->type) {
    case PoolRequestPrivate::DeleteVirtualPath:
        LogToConsole(QStringLiteral("VirtualPathsPool::onPoolRequestFailed - [Warning]: delete virtual path %1 failed.")
                         .arg(first.toString()));
        emit virtualPathDeleteFailed(requestId, first);
        break;
    case PoolRequestPrivate::MoveVirtualPath:
        LogToConsole(QStringLiteral("VirtualPathsPool::onPoolRequestFailed - [Warning]: move virtual path from %1 to %2 failed.")
                         .arg(first.toString(), second.toString()));
        emit virtualPathMoveFailed(requestId, first, second);
        break;
    case PoolRequestPrivate::CopyVirtualPath:
        LogToConsole(QStringLiteral("VirtualPathsPool::onPoolRequestFailed - [Warning]: copy virtual path from %1 to %2 failed.")
                         .arg(first.toString(), second.toString()));
        emit virtualPathCopyFailed(requestId, first, second);
        break;
    // Carries all paths of the request, as a restore can concern more than two.
    case PoolRequestPrivate::RestoreVirtualPathMembers:
        LogToConsole(QStringLiteral("VirtualPathsPool::onPoolRequestFailed - [Warning]: the images of %1 paths could not "
                                    "get them back.").arg(data->virtualPaths.size()));
        emit virtualPathMembersRestoreFailed(requestId, data->virtualPaths);
        break;
    default:
        break;
    }
}

// Runs on this object's thread, because the store posts its events instead of calling clients
// directly.
bool VirtualPathsPool::event(QEvent* e)
{
    if (e->type() != Event::eventType())
        return QObject::event(e);
    const auto* event = static_cast<const Event*>(e);
    // The store posts to all clients whatever their scheme, so events of other schemes are dropped
    // here and count as handled.
    if (!m_schemes.contains(event->scheme))
        return true;
    switch (event->kind) {
    case Event::Inserted:
        emit virtualPathsInserted(event->requestId, event->paths, event->presetId);
        break;
    case Event::Removed:
        emit virtualPathsRemoved(event->requestId, event->paths, event->presetId);
        break;
    case Event::Renamed:
        emit virtualPathsRenamed(event->requestId, event->renames, event->presetId);
        break;
    case Event::Added:
        emit virtualPathsAdded(event->requestId, event->paths);
        break;
    // A delete names a single path, the one asked for; the paths taken from presets come in
    // separate Removed events.
    case Event::Deleted:
        if (!event->paths.isEmpty())
            emit virtualPathDeleted(event->requestId, event->paths.first());
        break;
    case Event::Moved:
        // A move travels as one pair in renames, old path first.
        if (!event->renames.isEmpty())
            emit virtualPathMoved(event->requestId, event->renames.first().first, event->renames.first().second);
        break;
    case Event::PresetInserted:
        emit presetInserted(event->requestId, event->scheme, event->presetId);
        break;
    case Event::PresetRemoved:
        emit presetRemoved(event->requestId, event->scheme, event->presetId);
        break;
    case Event::PresetIdChanged:
        emit presetIdChanged(event->requestId, event->scheme, event->presetId, event->oldPresetId);
        break;
    default:
        break;
    }
    return true;
}
