/*
 * Holds the process-wide store of paths: for each scheme, an all-paths preset and any number of
 * named presets. A read or write takes the scheme's read-write lock, and edits post their events
 * while the write lock is still held, so clients see changes in the order they were made.
 * Additions go to the all-paths preset first and then, as the stored instances, to a named preset.
 * Clients register themselves to receive the events, and a separate mutex guards their list.
 */
#include "VirtualPathsPoolPrivate.h"

#include "VirtualPathsPool.h"

#include <QCoreApplication>
#include <QDebug>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QReadWriteLock>

#include <memory>

using Event = VirtualPathsPoolPrivate::VirtualPathPoolEvent;

struct VirtualPathsPoolPrivate::Private
{
    // Both schemes get their lock and all-paths preset here, so the methods can count on finding
    // them.
    Private()
    {
        for (VirtualPath::SchemeType scheme : { VirtualPath::KeywordScheme, VirtualPath::CollectionScheme }) {
            locks.insert(scheme, std::make_shared<QReadWriteLock>());
            presets[scheme].insert(allPathsPresetId(), VirtualPathsPreset(scheme, allPathsPresetId()));
        }
    }

    // Null for a scheme the store does not keep; the callers then answer with an empty or false
    // result and change nothing.
    QReadWriteLock* lock(VirtualPath::SchemeType scheme) const
    {
        const auto it = locks.constFind(scheme);
        return it == locks.constEnd() ? nullptr : it->get();
    }

    // Called with the scheme's write lock held.
    void post(const Event& event)
    {
        // Holding the mutex over the loop keeps a client from unregistering, and so from being
        // destroyed, while an event is posted to it.
        QMutexLocker locker(&poolsMutex);
        for (VirtualPathsPool* pool : pools)
            QCoreApplication::postEvent(pool, new Event(event));
    }

    // Covers events about a list of paths or a preset; those with renames or an old preset id are
    // filled in by their callers.
    void post(int kind, VirtualPath::SchemeType scheme, const VirtualPathList& paths, const VirtualPathsPresetId& id,
              const QUuid& requestId)
    {
        Event event(kind);
        event.scheme = scheme;
        event.paths = paths;
        event.presetId = id;
        event.requestId = requestId;
        post(event);
    }

    // The stored instances of the paths go into a named preset the scheme
    // holds (none for the all-paths id or an id it does not hold).
    void addToNamed(VirtualPath::SchemeType scheme, const VirtualPathsPresetId& id, const VirtualPathList& instances,
                    const QUuid& requestId)
    {
        // Callers may thus pass any preset id along after adding to the all-paths preset.
        if (id.isEmpty())
            return;
        auto& all = presets[scheme];
        const auto named = all.find(id);
        if (named == all.end())
            return;
        // Nothing is posted when the preset answers that it gained no path.
        const VirtualPathList inserted = named->addPaths(instances);
        if (!inserted.isEmpty())
            post(Event::Inserted, scheme, inserted, id, requestId);
    }

    // Guards pools. It is taken inside a scheme lock by post, so code holding it must not ask for
    // a scheme lock, or two threads could block each other.
    QMutex poolsMutex;
    QList<VirtualPathsPool*> pools;
    // Written only here in the constructor: finding a lock takes no lock.
    QHash<quint32, std::shared_ptr<QReadWriteLock>> locks;
    // Scheme, then preset id, then preset. The scheme entries are made in the constructor, so a
    // lookup under one scheme's lock does not add to the outer hash that both schemes share.
    QHash<quint32, QHash<VirtualPathsPresetId, VirtualPathsPreset>> presets;
};

VirtualPathsPoolPrivate::VirtualPathPoolEvent::VirtualPathPoolEvent(int kind)
    : QEvent(eventType())
    , kind(kind)
{
}

QEvent::Type VirtualPathsPoolPrivate::VirtualPathPoolEvent::eventType()
{
    // registerEventType gives a new number at each call, so the first one is kept; the store and
    // the clients must agree on it.
    static const QEvent::Type type = QEvent::Type(QEvent::registerEventType());
    return type;
}

const VirtualPathsPresetId& VirtualPathsPoolPrivate::allPathsPresetId()
{
    static const VirtualPathsPresetId id = QStringLiteral("");
    return id;
}

VirtualPathsPoolPrivate::Private& VirtualPathsPoolPrivate::store()
{
    // Made on first use, so code that runs during static initialisation can already reach it. Its
    // constructor calls allPathsPresetId, whose static is therefore finished first and outlives
    // the store.
    static Private instance;
    return instance;
}

namespace {
// The store is made, and the event type registered, before main runs.
[[maybe_unused]] const bool kStoreReady = (VirtualPathsPoolPrivate::VirtualPathPoolEvent::eventType(),
                          VirtualPathsPoolPrivate::presetIds(VirtualPath::KeywordScheme), true);
} // namespace

void VirtualPathsPoolPrivate::registerPool(VirtualPathsPool* pool)
{
    Private& s = store();
    QMutexLocker locker(&s.poolsMutex);
    s.pools.append(pool);
}

// Called from the client's destructor. Both steps run under the mutex that post takes, so no event
// can be queued between leaving the list and clearing the queue.
void VirtualPathsPoolPrivate::unregisterPool(VirtualPathsPool* pool)
{
    Private& s = store();
    QMutexLocker locker(&s.poolsMutex);
    s.pools.removeAll(pool);
    QCoreApplication::removePostedEvents(pool, Event::eventType());
}

// Lists the named presets; the all-paths id is taken out. A hash gives them no particular order.
QList<VirtualPathsPresetId> VirtualPathsPoolPrivate::presetIds(VirtualPath::SchemeType scheme)
{
    Private& s = store();
    QReadWriteLock* lock = s.lock(scheme);
    if (!lock)
        return {};
    QReadLocker locker(lock);
    QList<VirtualPathsPresetId> ids = s.presets.value(scheme).keys();
    ids.removeAll(allPathsPresetId());
    return ids;
}

// Returns copies, which stay usable after the lock is released and do not follow later changes.
QList<VirtualPathsPreset> VirtualPathsPoolPrivate::presets(VirtualPath::SchemeType scheme)
{
    Private& s = store();
    QReadWriteLock* lock = s.lock(scheme);
    if (!lock)
        return {};
    QReadLocker locker(lock);
    QList<VirtualPathsPreset> result;
    const auto& all = s.presets[scheme];
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
        if (!it.key().isEmpty())
            result << it.value();
    }
    return result;
}

VirtualPathsPreset VirtualPathsPoolPrivate::preset(VirtualPath::SchemeType scheme, const VirtualPathsPresetId& id)
{
    Private& s = store();
    QReadWriteLock* lock = s.lock(scheme);
    if (!lock)
        return {};
    QReadLocker locker(lock);
    // An id the scheme does not hold gives a default-constructed preset, which looks the same to
    // the caller as the answer for an unknown scheme.
    return s.presets[scheme].value(id);
}

// The list is taken from a copy of the preset, after the lock has been released.
VirtualPathList VirtualPathsPoolPrivate::paths(VirtualPath::SchemeType scheme, const VirtualPathsPresetId& id)
{
    return preset(scheme, id).paths();
}

bool VirtualPathsPoolPrivate::contains(const VirtualPath& path, const VirtualPathsPresetId& id)
{
    Private& s = store();
    QReadWriteLock* lock = s.lock(path.schemeType());
    if (!lock)
        return false;
    QReadLocker locker(lock);
    const auto& all = s.presets[path.schemeType()];
    const auto it = all.constFind(id);
    return it != all.constEnd() && it->contains(path);
}

// The fallback is the answer for an unknown scheme and for an id that is not held, and it is
// handed on to the preset for a path it cannot find.
VirtualPath VirtualPathsPoolPrivate::storedPath(const VirtualPath& path, const VirtualPathsPresetId& id,
                                                const VirtualPath& fallback)
{
    Private& s = store();
    QReadWriteLock* lock = s.lock(path.schemeType());
    if (!lock)
        return fallback;
    QReadLocker locker(lock);
    const auto& all = s.presets[path.schemeType()];
    const auto it = all.constFind(id);
    return it == all.constEnd() ? fallback : it->storedPath(path, fallback);
}

// Searches one preset; an unknown scheme or id gives a default path.
VirtualPath VirtualPathsPoolPrivate::pathEndingIn(VirtualPath::SchemeType scheme, const QString& name,
                                                  const VirtualPathsPresetId& id)
{
    Private& s = store();
    QReadWriteLock* lock = s.lock(scheme);
    if (!lock)
        return VirtualPath();
    QReadLocker locker(lock);
    const auto& all = s.presets[scheme];
    const auto it = all.constFind(id);
    return it == all.constEnd() ? VirtualPath() : it->pathEndingIn(name);
}

bool VirtualPathsPoolPrivate::insertPreset(const VirtualPathsPreset& preset)
{
    Private& s = store();
    QReadWriteLock* lock = s.lock(preset.scheme());
    if (!lock)
        return false;
    QWriteLocker locker(lock);
    auto& all = s.presets[preset.scheme()];
    // An existing preset is not overwritten: an id already in use is refused, and no event is
    // posted.
    if (preset.id().isEmpty() || all.contains(preset.id()))
        return false;
    all.insert(preset.id(), preset);
    // The event carries the id but no paths. The null request id marks a change that belongs to no
    // catalog request.
    s.post(Event::PresetInserted, preset.scheme(), {}, preset.id(), QUuid());
    return true;
}

// Drops the preset as a grouping; its paths stay in the all-paths preset. False when the id was
// not held, and then no event goes out.
bool VirtualPathsPoolPrivate::removePreset(VirtualPath::SchemeType scheme, const VirtualPathsPresetId& id)
{
    Private& s = store();
    QReadWriteLock* lock = s.lock(scheme);
    if (!lock || id.isEmpty())
        return false;
    QWriteLocker locker(lock);
    if (s.presets[scheme].remove(id) == 0)
        return false;
    s.post(Event::PresetRemoved, scheme, {}, id, QUuid());
    return true;
}

bool VirtualPathsPoolPrivate::changePresetId(VirtualPath::SchemeType scheme, const VirtualPathsPresetId& oldId,
                                             const VirtualPathsPresetId& newId)
{
    Private& s = store();
    QReadWriteLock* lock = s.lock(scheme);
    if (!lock || oldId.isEmpty() || newId.isEmpty())
        return false;
    QWriteLocker locker(lock);
    auto& all = s.presets[scheme];
    // Tested under the write lock, so no other thread can take the new id between the test and the
    // insert.
    if (!all.contains(oldId) || all.contains(newId))
        return false;
    // A preset carries its own id, which has to change together with its key in the hash.
    VirtualPathsPreset moved = all.take(oldId);
    moved.setId(newId);
    all.insert(newId, moved);
    Event event(Event::PresetIdChanged);
    event.scheme = scheme;
    event.presetId = newId;
    event.oldPresetId = oldId;
    s.post(event);
    return true;
}

// Brings the scheme's named presets in line with the incoming list and posts just the differences.
// Presets missing from the list are removed, unknown ones are inserted whole, and those present on
// both sides are compared path by path.
void VirtualPathsPoolPrivate::setPresets(VirtualPath::SchemeType scheme, const QList<VirtualPathsPreset>& incoming)
{
    Private& s = store();
    QReadWriteLock* lock = s.lock(scheme);
    if (!lock)
        return;
    QWriteLocker locker(lock);
    auto& all = s.presets[scheme];

    QHash<VirtualPathsPresetId, VirtualPathsPreset> existing;
    QHash<VirtualPathsPresetId, VirtualPathsPreset> added;
    for (const VirtualPathsPreset& preset : incoming) {
        // Presets without an id or of another scheme are ignored. If an id occurs twice, the later
        // preset wins, since insert replaces the earlier one.
        if (preset.id().isEmpty() || preset.scheme() != scheme)
            continue;
        (all.contains(preset.id()) ? existing : added).insert(preset.id(), preset);
    }
    // Collected first, because removing while iterating over the same hash would invalidate the
    // iterator.
    QList<VirtualPathsPresetId> outgoing;
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
        if (!it.key().isEmpty() && !existing.contains(it.key()))
            outgoing << it.key();
    }

    // One preset gone and one new with equal content is taken as a changed id. With A and B stored
    // and A and C incoming, where C equals B, clients get a single PresetIdChanged instead of a
    // removal and an insertion. Two of each are not paired up.
    if (outgoing.size() == 1 && added.size() == 1 && all.value(outgoing.first()) == added.begin().value()) {
        const VirtualPathsPresetId oldId = outgoing.first();
        const VirtualPathsPresetId newId = added.begin().key();
        VirtualPathsPreset moved = all.take(oldId);
        moved.setId(newId);
        all.insert(newId, moved);
        Event event(Event::PresetIdChanged);
        event.scheme = scheme;
        event.presetId = newId;
        event.oldPresetId = oldId;
        s.post(event);
        // Both lists are emptied so that the loops below do not remove and insert the same preset
        // again.
        outgoing.clear();
        added.clear();
    }
    for (const VirtualPathsPresetId& id : outgoing) {
        all.remove(id);
        s.post(Event::PresetRemoved, scheme, {}, id, QUuid());
    }
    for (auto it = added.constBegin(); it != added.constEnd(); ++it) {
        all.insert(it.key(), it.value());
        s.post(Event::PresetInserted, scheme, {}, it.key(), QUuid());
    }
    // Taken after the last insertion, since a growing QHash may move its values. The loop below
    // looks up ids that are already held and adds none, so the reference stays good.
    VirtualPathsPreset& everything = all[allPathsPresetId()];
    for (auto it = existing.constBegin(); it != existing.constEnd(); ++it) {
        VirtualPathsPreset& stored = all[it.key()];
        if (stored == it.value())
            continue;
        // Snapshots from before any change. With old paths a and b and new paths b and c, a is
        // removed, c is added and b causes no event.
        const VirtualPathList oldList = stored.paths();
        const QSet<VirtualPath> oldPaths(oldList.begin(), oldList.end());
        const VirtualPathList newList = it.value().paths();
        const QSet<VirtualPath> newPaths(newList.begin(), newList.end());
        for (const VirtualPath& path : oldPaths - newPaths) {
            // Leaves the all-paths preset alone: a path dropped from one preset is still known to
            // the scheme. An empty answer posts nothing.
            const VirtualPathList removed = stored.remove(path);
            if (!removed.isEmpty())
                s.post(Event::Removed, scheme, removed, it.key(), QUuid());
        }
        // Goes through the list, not the set, so that additions and their events keep the incoming
        // order.
        for (const VirtualPath& path : newList) {
            if (oldPaths.contains(path))
                continue;
            VirtualPath instance;
            // Adding here first yields the stored instance, and that one goes into the named
            // preset, so both hold the same form of the path.
            const VirtualPathList inAll = everything.add(path, &instance);
            if (!inAll.isEmpty())
                s.post(Event::Added, scheme, inAll, allPathsPresetId(), QUuid());
            const VirtualPathList inPreset = stored.add(instance);
            if (!inPreset.isEmpty())
                s.post(Event::Inserted, scheme, inPreset, it.key(), QUuid());
        }
    }
}

// Answers the instance the store holds, which callers should use in place of their own. An empty
// path or unknown scheme is answered with a path of UnknownScheme.
VirtualPath VirtualPathsPoolPrivate::addVirtualPath(const VirtualPath& path, const VirtualPathsPresetId& id,
                                                    const QUuid& requestId)
{
    Private& s = store();
    QReadWriteLock* lock = s.lock(path.schemeType());
    if (!lock || path.isEmpty())
        return VirtualPath(VirtualPath::UnknownScheme, VirtualPath::Fragments());
    const VirtualPath::SchemeType scheme = path.schemeType();
    QWriteLocker locker(lock);
    auto& all = s.presets[scheme];
    VirtualPath instance;
    const VirtualPathList added = all[allPathsPresetId()].add(path, &instance);
    // Posted before any Inserted event, so clients hear of the path itself before its place in a
    // named preset. A path already known posts no Added.
    if (!added.isEmpty())
        s.post(Event::Added, scheme, added, allPathsPresetId(), requestId);
    s.addToNamed(scheme, id, { instance }, requestId);
    return instance;
}

VirtualPathList VirtualPathsPoolPrivate::addVirtualPaths(const VirtualPathList& paths, const VirtualPathsPresetId& id)
{
    if (paths.isEmpty())
        return {};
    const VirtualPath::SchemeType scheme = paths.first().schemeType();
    // One lock covers one scheme, so a mixed list is refused as a whole before anything is
    // changed.
    for (const VirtualPath& path : paths) {
        if (path.schemeType() != scheme)
            return {};
    }
    Private& s = store();
    QReadWriteLock* lock = s.lock(scheme);
    if (!lock)
        return {};
    QWriteLocker locker(lock);
    auto& all = s.presets[scheme];
    VirtualPathList instances;
    // The answer lists what was new, for the event, while instances receives the stored paths for
    // the named preset and the caller.
    const VirtualPathList added = all[allPathsPresetId()].addPaths(paths, &instances);
    if (!added.isEmpty())
        s.post(Event::Added, scheme, added, allPathsPresetId(), QUuid());
    s.addToNamed(scheme, id, instances, QUuid());
    return instances;
}

VirtualPath VirtualPathsPoolPrivate::addVirtualPathByName(VirtualPath::SchemeType scheme, const QString& name,
                                                          const VirtualPathsPresetId& id)
{
    Private& s = store();
    QReadWriteLock* lock = s.lock(scheme);
    if (!lock || name.isEmpty())
        return VirtualPath(VirtualPath::UnknownScheme, VirtualPath::Fragments());
    QWriteLocker locker(lock);
    auto& all = s.presets[scheme];
    bool created = false;
    // Search and creation happen under one write lock, so two threads asking for the same new name
    // cannot both create it.
    const VirtualPath path = all[allPathsPresetId()].findOrCreateByName(name, &created);
    if (created)
        s.post(Event::Added, scheme, { path }, allPathsPresetId(), QUuid());
    // If the name led to no path, nothing goes into the named preset and the empty path is
    // returned.
    if (!path.isEmpty())
        s.addToNamed(scheme, id, { path }, QUuid());
    return path;
}

// Takes the path out of the one preset named; other presets keep it. deleteVirtualPath is the call
// that removes it from all of them.
bool VirtualPathsPoolPrivate::removeVirtualPath(const VirtualPath& path, const VirtualPathsPresetId& id)
{
    Private& s = store();
    QReadWriteLock* lock = s.lock(path.schemeType());
    if (!lock || path.isEmpty())
        return false;
    QWriteLocker locker(lock);
    auto& all = s.presets[path.schemeType()];
    const auto preset = all.find(id);
    if (preset == all.end())
        return false;
    const VirtualPathList removed = preset->remove(path);
    // Nothing was removed, so there is no event and the answer is false.
    if (removed.isEmpty())
        return false;
    s.post(Event::Removed, path.schemeType(), removed, id, QUuid());
    return true;
}

// Clients get a Removed event for each named preset that lost something, then one Deleted event,
// all with the same request id. The answer is true even if no preset held the path, so a catalog
// delete is still reported as finished.
bool VirtualPathsPoolPrivate::deleteVirtualPath(const VirtualPath& path, const QUuid& requestId)
{
    Private& s = store();
    QReadWriteLock* lock = s.lock(path.schemeType());
    if (!lock || path.isEmpty())
        return false;
    const VirtualPath::SchemeType scheme = path.schemeType();
    QWriteLocker locker(lock);
    auto& all = s.presets[scheme];
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it.key().isEmpty())
            continue;
        const VirtualPathList removed = it->remove(path);
        if (!removed.isEmpty())
            s.post(Event::Removed, scheme, removed, it.key(), requestId);
    }
    // The paths lost here are not posted as Removed; the Deleted event below stands for them.
    all[allPathsPresetId()].remove(path);
    s.post(Event::Deleted, scheme, { path }, allPathsPresetId(), requestId);
    return true;
}

// Renames the path in each named preset, then in the all-paths preset, and closes with one Moved
// event. When the move is refused, nothing changes and nothing is posted.
bool VirtualPathsPoolPrivate::moveVirtualPath(const VirtualPath& from, const VirtualPath& to, const QUuid& requestId)
{
    Private& s = store();
    QReadWriteLock* lock = s.lock(to.schemeType());
    // An empty source would take every path of the scheme with it, and a
    // path cannot move into its own branch; a change of letter case alone
    // is a rename.
    const QString source = from.toString().toCaseFolded();
    const QString target = to.toString().toCaseFolded();
    if (!lock || to.isEmpty() || from.isEmpty() || from.schemeType() != to.schemeType()
        || (target.startsWith(source) && target != source))
        return false;
    const VirtualPath::SchemeType scheme = from.schemeType();
    QWriteLocker locker(lock);
    auto& all = s.presets[scheme];
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it.key().isEmpty())
            continue;
        const VirtualPathsPreset::Renames renames = it->rename(from, to);
        // A preset that held nothing to rename causes no event.
        if (renames.isEmpty())
            continue;
        Event event(Event::Renamed);
        event.scheme = scheme;
        event.renames = renames;
        event.presetId = it.key();
        event.requestId = requestId;
        s.post(event);
    }
    all[allPathsPresetId()].rename(from, to);
    // Posted last and once, with the pair that was asked for, so a client can treat it as the end
    // of the move after the Renamed events.
    Event event(Event::Moved);
    event.scheme = scheme;
    event.renames = { qMakePair(from, to) };
    event.requestId = requestId;
    s.post(event);
    return true;
}

// Reduces the all-paths preset to what the named presets use. With a, a/b and c known and a preset
// holding a and a/b, c is forgotten and the other two stay.
void VirtualPathsPoolPrivate::forgetCatalogPaths(VirtualPath::SchemeType scheme)
{
    Private& s = store();
    QReadWriteLock* lock = s.lock(scheme);
    if (!lock)
        return;
    QWriteLocker locker(lock);
    auto& all = s.presets[scheme];
    // A named preset holds its paths' ancestors too, so what is kept is a tree.
    VirtualPathsPreset users(scheme, allPathsPresetId());
    // Built up once as the union of the named presets, so that each known path needs a single
    // lookup below.
    for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
        if (!it.key().isEmpty())
            users.addPaths(it->paths());
    }
    VirtualPathsPreset& everything = all[allPathsPresetId()];
    VirtualPathsPreset kept(scheme, allPathsPresetId());
    VirtualPathList forgotten;
    for (const VirtualPath& path : everything.paths()) {
        if (users.contains(path))
            kept.add(path);
        else
            forgotten.prepend(path); // each before its ancestors, as a removal answers them
    }
    everything = kept;
    // One event under the all-paths id covers the whole list; with nothing forgotten, none is
    // posted.
    if (!forgotten.isEmpty())
        s.post(Event::Removed, scheme, forgotten, allPathsPresetId(), QUuid());
}

// Empties the store without posting events, so clients are not told. The schemes are cleared one
// after the other, each under its own lock, and another thread may briefly see one cleared and the
// other not. Registered clients and the locks stay.
void VirtualPathsPoolPrivate::reset()
{
    Private& s = store();
    for (auto it = s.locks.constBegin(); it != s.locks.constEnd(); ++it) {
        QWriteLocker locker(it->get());
        auto& all = s.presets[it.key()];
        all.clear();
        // The all-paths preset has to be put back at once, as other methods use it without
        // checking.
        all.insert(allPathsPresetId(), VirtualPathsPreset(VirtualPath::SchemeType(it.key()), allPathsPresetId()));
    }
}

void VirtualPathsPoolPrivate::dump(QDebug debug)
{
    Private& s = store();
    // Restores the caller's quoting and spacing settings, which are changed repeatedly below.
    const QDebugStateSaver saver(debug);
    debug << "VirtualPathsPoolPrivate:\n";
    for (auto lock = s.locks.constBegin(); lock != s.locks.constEnd(); ++lock) {
        // Held while one scheme is written, so its presets are printed in one consistent state;
        // writers of that scheme wait meanwhile.
        QReadLocker locker(lock->get());
        const auto& all = s.presets[lock.key()];
        // One is subtracted for the all-paths preset, so a scheme with two named presets reports
        // 2.
        const QString schemeLine = QStringLiteral("Scheme(%1):%2\n").arg(all.size() - 1).arg(lock.key());
        debug.noquote() << schemeLine;
        const auto writePaths = [&debug](const VirtualPathsPreset& preset, const QString& name) {
            debug.noquote() << QStringLiteral("Set:(%1):").arg(preset.size());
            debug.quote() << name;
            debug.noquote() << "\nVirtual paths: [";
            for (const VirtualPath& path : preset.paths())
                debug.noquote() << path.toString();
            debug.noquote() << "] \n";
        };
        for (auto it = all.constBegin(); it != all.constEnd(); ++it) {
            if (!it.key().isEmpty())
                writePaths(it.value(), it.key());
        }
        // Written last, after the named presets, under a label in place of its id.
        writePaths(all.value(allPathsPresetId()), QStringLiteral("All"));
        debug.noquote() << schemeLine;
    }
}

// The object is not used, since the state is shared and reached through static methods.
QDebug operator<<(QDebug debug, const VirtualPathsPoolPrivate&)
{
    VirtualPathsPoolPrivate::dump(debug);
    return debug;
}
