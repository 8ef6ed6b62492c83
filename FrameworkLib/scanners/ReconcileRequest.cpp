/*
 * Carries a request from idle through populating to populated, and tells its watchers of each
 * step. populate asks the pool for what pendingMask names; what is there already is marked at
 * once, the rest later through markPathPopulated and mediaFilesLoaded. Each mark ends in
 * checkPopulated, which declares the request populated when doneMask equals pendingMask. The state
 * lives in the Private data, and events go out through its list of registries, which grows when
 * another request's watchers are merged in.
 */
#include "ReconcileRequest.h"

#include "LogToConsole.h"
#include "MediaItemsPool.h"

#include <QCoreApplication>
#include <QDebug>

#include <algorithm>

namespace {

// Registered when the program loads, before any queued call can carry one.
const int kMetaType = qRegisterMetaType<ReconcileRequest>("ReconcileRequest");

// Idle has no event of its own: going back to it is told as a reset.
ReconcileRequestEvent::Kind eventForState(ReconcileRequest::State state)
{
    switch (state) {
    case ReconcileRequest::StatePopulating:
        return ReconcileRequestEvent::EventPopulating;
    case ReconcileRequest::StatePopulated:
        return ReconcileRequestEvent::EventPopulated;
    case ReconcileRequest::StateIdle:
        break;
    }
    return ReconcileRequestEvent::EventReset;
}

// A null request has no registry, so its notifications reach nobody, firstRegistry gives null and
// addWatcher does nothing with that.
ReconcileRequest::Private* nullPrivate()
{
    auto* d = new ReconcileRequest::Private(ReconcileRequest::TargetNone, ReconcileRequest::CauseScan,
                                            ReconcileRequest::kDefaultPriority);
    d->isNull = true;
    d->watcherRegistries.clear();
    return d;
}

} // namespace

ReconcileRequest::Private::Private(Target t, Cause c, int p)
    : PrioritizableRequestData(p)
    , target(t)
    , cause(c)
{
    // Each request starts with a registry of its own; mergeWatchers may add those of others.
    watcherRegistries.append(std::make_shared<WatcherRegistry>());
}

ReconcileRequest::Private::~Private() = default;

// Asks only for what is pending and not done, so calling it again while loading repeats no
// finished part.
void ReconcileRequest::Private::populateWith(MediaItemsPool* pool)
{
    const bool wantsPaths = (pendingMask & PopulatePaths) && !(doneMask & PopulatePaths);
    const bool wantsFiles = (pendingMask & PopulateMediaFiles) && !(doneMask & PopulateMediaFiles);
    if (!wantsPaths && !wantsFiles)
        return;
    // Without a pool nothing can be loaded; the request keeps waiting
    // rather than pass for loaded.
    AbstractMediaItemsPoolPrivate::Ptr shared = pool ? pool->pool() : nullptr;
    if (!shared) {
        LogToConsole(QStringLiteral("Reconcile request for %1: no media items pool to load it into").arg(path));
        return;
    }
    if (wantsPaths) {
        for (const QString& p : {path, additionalPath()}) {
            // A path that was never added as pending reads as loaded through the default of true,
            // and is skipped like an empty one.
            if (p.isEmpty() || populatePaths.value(p, true))
                continue;
            // False from loadFolder means there is no load to wait for, so the path is marked
            // here; otherwise it stays open until markPathPopulated is called for it.
            if (!pool->loadFolder(p, recursive()))
                markPathPopulated(p);
        }
    }
    if (wantsFiles) {
        bool loading = false;
        // The files found are not used here; the call serves to learn whether they are still
        // loading.
        shared->mediaFilesByHashAndPath(mediaFileHash, &loading);
        if (!loading)
            markDone(PopulateMediaFiles);
    }
}

// The pending bits and the paths themselves stay, so the next populate loads the same things
// again.
void ReconcileRequest::Private::clearPopulated()
{
    doneMask = 0;
    for (auto it = populatePaths.begin(); it != populatePaths.end(); ++it)
        it.value() = false;
}

void ReconcileRequest::Private::addPendingPath(const QString& p)
{
    if (p.isEmpty())
        return;
    // A path added twice keeps its flag, so one already loaded does not become pending again.
    if (!populatePaths.contains(p))
        populatePaths.insert(p, false);
    pendingMask |= PopulatePaths;
}

// The state test makes the event go out once per loading. A mark that arrives while the request is
// idle is kept in doneMask and counts when populate next runs.
void ReconcileRequest::Private::checkPopulated()
{
    if (state == StatePopulating && doneMask == pendingMask) {
        notify(ReconcileRequestEvent::EventPopulated);
        state = StatePopulated;
    }
}

// The paths share one bit, set when the last of them is loaded: with folders A and B pending, A
// alone leaves it clear and B then sets it. An unknown path changes no flag.
void ReconcileRequest::Private::markPathPopulated(const QString& p)
{
    auto it = populatePaths.find(p);
    if (it != populatePaths.end()) {
        it.value() = true;
        bool all = true;
        for (bool loaded : qAsConst(populatePaths))
            all = all && loaded;
        if (all)
            doneMask |= PopulatePaths;
    }
    checkPopulated();
}

void ReconcileRequest::Private::markDone(int bit)
{
    doneMask |= bit;
    checkPopulated();
}

void ReconcileRequest::Private::notify(ReconcileRequestEvent::Kind kind, int value) const
{
    for (const WatcherRegistry::Ptr& registry : watcherRegistries)
        registry->post(kind, value);
}

ReconcileRequest::ReconcileRequest()
    : d(nullPrivate())
{
}

ReconcileRequest::ReconcileRequest(Private* data)
    : d(data)
{
}

ReconcileRequest::~ReconcileRequest() = default;

WatcherRegistry::Ptr ReconcileRequest::firstRegistry() const
{
    return d->watcherRegistries.isEmpty() ? nullptr : d->watcherRegistries.first();
}

int ReconcileRequest::populate(MediaItemsPool* pool)
{
    if (d->state == StateIdle) {
        d->state = StatePopulating;
        d->notify(eventForState(StatePopulating));
    }
    d->populateWith(pool);
    // A request that needs nothing is ready at once; the rule runs here too
    // so such a request does not stay populating for ever.
    d->checkPopulated();
    // The bits still awaited: with paths and media files pending and only the paths done, this is
    // PopulateMediaFiles; 0 means ready.
    return d->pendingMask ^ d->doneMask;
}

void ReconcileRequest::resetPopulate()
{
    d->state = StateIdle;
    d->notify(eventForState(StateIdle));
    d->clearPopulated();
}

void ReconcileRequest::markPathPopulated(const QString& path)
{
    d->markPathPopulated(path);
}

// Other bits are ignored: folders must be reported by path through markPathPopulated, as each has
// its own flag.
void ReconcileRequest::mediaFilesLoaded(int bit)
{
    if (bit == PopulateMediaFiles)
        d->markDone(PopulateMediaFiles);
}

void ReconcileRequest::checkPopulated()
{
    d->checkPopulated();
}

void ReconcileRequest::addPendingPath(const QString& path)
{
    d->addPendingPath(path);
}

QVector<QString> ReconcileRequest::pendingPaths() const
{
    QVector<QString> paths;
    for (auto it = d->populatePaths.cbegin(); it != d->populatePaths.cend(); ++it) {
        if (!it.value())
            paths.append(it.key());
    }
    // Sorted, so the result does not depend on the order in which the container is walked.
    std::sort(paths.begin(), paths.end());
    return paths;
}

void ReconcileRequest::setCanceled(bool canceled)
{
    // Watchers hear of a change only; setting the same value again posts nothing.
    if (canceled != d->canceled)
        d->notify(ReconcileRequestEvent::EventCanceled, canceled ? 1 : 0);
    d->canceled = canceled;
}

void ReconcileRequest::mergeWatchers(const ReconcileRequest& other)
{
    // A live request joining a cancelled one revives it. This comes before the registries are
    // added, so the newcomers are not told of the end of a cancellation they never heard of.
    if (d->canceled && !other.d->canceled)
        setCanceled(false);
    for (const WatcherRegistry::Ptr& registry : other.d->watcherRegistries) {
        // A registry already present is not added again, or its watchers would get every event
        // twice.
        if (!d->watcherRegistries.contains(registry))
            d->watcherRegistries.append(registry);
    }
}

// Zero is a valid count and is posted; a negative one stands for no count and is dropped.
void ReconcileRequest::notifySpawned(int count)
{
    if (count >= 0)
        d->notify(ReconcileRequestEvent::EventSpawned, count);
}

void ReconcileRequest::addWatcher(const WatcherRegistry::Ptr& registry, const ReconcileRequest& request,
                                  QObject* watcher)
{
    if (!registry)
        return;
    const Private* d = request.d.data();
    // Events posted before a watcher joined are lost to it, so the current state is replayed to it
    // alone. An idle request that is not cancelled and has no spawned count posts nothing.
    registry->add(watcher, [d](QObject* w) {
        auto post = [w](ReconcileRequestEvent::Kind kind, int value) {
            QCoreApplication::postEvent(w, new ReconcileRequestEvent(kind, value), Qt::NormalEventPriority);
        };
        if (d->state == StatePopulating)
            post(ReconcileRequestEvent::EventPopulating, 0);
        else if (d->state == StatePopulated)
            post(ReconcileRequestEvent::EventPopulated, 0);
        if (d->spawnedCount >= 0)
            post(ReconcileRequestEvent::EventSpawned, d->spawnedCount);
        if (d->canceled)
            post(ReconcileRequestEvent::EventCanceled, 1);
    });
}

void ReconcileRequest::removeWatcher(const WatcherRegistry::Ptr& registry, QObject* watcher)
{
    if (registry)
        registry->remove(watcher);
}

// Hashes the address of the data, not its content: requests sharing data hash alike, while two
// made separately for the same folder count as different keys.
uint qHash(const ReconcileRequest& request, uint seed)
{
    return qHash(static_cast<const void*>(request.d.data()), seed);
}

QDebug operator<<(QDebug stream, const ReconcileRequest& request)
{
    // Puts the caller's quoting and spacing settings back on return.
    const QDebugStateSaver saver(stream);
    stream.setAutoInsertSpaces(true);
    stream.quote() << "Reconcile request. Internal:" << static_cast<const void*>(request.data());
    stream.noquote() << " \t";
    stream.quote() << "Target:" << int(request.target()) << "Cause:" << int(request.cause()) << "path:"
                   << request.path() << "additional:" << request.additionalPath() << "recursive:"
                   << (request.recursive() ? "true" : "false");
    return stream;
}
