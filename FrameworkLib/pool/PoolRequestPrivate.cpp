/*
 * Carries the state of a pool operation from the threads that work on it to one receiver object.
 * Load results reported to the shared Private move it to Ready or Failed, and setState() stores
 * each change before posting it as an event. The typed handles create their own kind of Private
 * and later recover it from a plain handle by that kind. The receiver and the load results are
 * guarded by separate mutexes.
 */
#include "PoolRequestPrivate.h"

#include <QCoreApplication>

namespace {

const QEvent::Type g_stateChangedType = static_cast<QEvent::Type>(QEvent::registerEventType());

} // namespace

PoolRequestPrivate::StateChangedEvent::StateChangedEvent(int oldState, int newState)
    : QEvent(eventType())
    , oldState(oldState)
    , newState(newState)
{
}

QEvent::Type PoolRequestPrivate::StateChangedEvent::eventType()
{
    return g_stateChangedType;
}

PoolRequestPrivate::Private::Private(int type, int kind, int priority)
    : type(type)
    , kind(kind)
    , id(QUuid::createUuid())
    , priority(priority)
{
}

PoolRequestPrivate::Private::~Private() = default;

// A plain request waits for no load. The kinds that do override this and the matching setter
// below.
bool PoolRequestPrivate::Private::isLoaded() const
{
    return true;
}

void PoolRequestPrivate::Private::setVirtualPathLoaded(const VirtualPath&, bool) {}

void PoolRequestPrivate::Private::setMediaItemLoaded(const VirtualMediaItem&, bool) {}

void PoolRequestPrivate::Private::execute() {}

void PoolRequestPrivate::Private::setState(int newState)
{
    // The exchange hands the old state to exactly one thread, so setting the same state again
    // posts nothing.
    const int old = state.exchange(newState);
    if (old == newState)
        return;
    // Held across the test and the post, so that detach() cannot clear the receiver in between.
    // The event queue takes ownership of the event.
    QMutexLocker locker(&m_mutex);
    // Each change posts its own new state: two threads changing it at once
    // must not both announce the later one.
    if (m_receiver)
        QCoreApplication::postEvent(m_receiver, new StateChangedEvent(old, newState), Qt::NormalEventPriority);
}

void PoolRequestPrivate::Private::attach(QObject* receiver)
{
    if (!receiver)
        return;
    QMutexLocker locker(&m_mutex);
    // There is one receiver at a time: a new one replaces the old, whose unheard state events are
    // dropped.
    removePostedEventsLocked();
    m_receiver = receiver;
    // A receiver that comes late hears where the request stands now, as one step from Queued; the
    // states in between are not replayed.
    if (state.load() != Queued)
        QCoreApplication::postEvent(m_receiver, new StateChangedEvent(Queued, state.load()), Qt::NormalEventPriority);
}

// Must run before the receiver is destroyed, as PoolRequest's destructor does, because m_receiver
// is a plain pointer that later state changes would still use.
void PoolRequestPrivate::Private::detach()
{
    QMutexLocker locker(&m_mutex);
    removePostedEventsLocked();
}

// The caller holds m_mutex, which is not recursive.
void PoolRequestPrivate::Private::removePostedEventsLocked()
{
    if (!m_receiver)
        return;
    QCoreApplication::removePostedEvents(m_receiver, StateChangedEvent::eventType());
    m_receiver = nullptr;
}

// Even an empty handle gets a state of its own, so d() is not null for it.
PoolRequestPrivate::PoolRequestPrivate()
    : m_d(std::make_shared<Private>(NoType, PlainRequest, 50))
{
}

PoolRequestPrivate::PoolRequestPrivate(std::shared_ptr<Private> d)
    : m_d(std::move(d))
{
}

PoolRequestPrivate::~PoolRequestPrivate() = default;

// The two scales run in opposite directions: a media item request's 100 becomes -100, while the 50
// of a virtual path request stays 50.
int PoolRequestPrivate::loaderPriority(int requestPriority)
{
    switch (requestPriority) {
    case 10:
        return 100;
    case 90:
        return 0;
    case 100:
        return -100;
    default:
        return 50;
    }
}

// The pending paths form a set, so a path listed twice has to be reported only once.
PRPVirtualPath::Private::Private(int type, const QList<VirtualPath>& paths, bool recursive)
    : PoolRequestPrivate::Private(type, VirtualPathRequest, 50)
    , virtualPaths(paths)
    , recursive(recursive)
    , m_pending(QSet<VirtualPath>(paths.begin(), paths.end()))
{
}

bool PRPVirtualPath::Private::isLoaded() const
{
    QMutexLocker locker(&m_pendingMutex);
    return m_pending.isEmpty();
}

void PRPVirtualPath::Private::setVirtualPathLoaded(const VirtualPath& path, bool ok)
{
    // The failed path stays in m_pending, so the other paths loading later cannot turn Failed into
    // Ready.
    if (!ok) {
        setState(Failed);
        return;
    }
    // The lock ends before setState(), which takes the other mutex. A move from A to B has one
    // path left after A and becomes Ready after B.
    bool ready = false;
    {
        QMutexLocker locker(&m_pendingMutex);
        m_pending.remove(path);
        ready = m_pending.isEmpty();
    }
    if (ready)
        setState(Ready);
}

VirtualPathMembers PRPVirtualPath::Private::members() const
{
    QMutexLocker locker(&m_pendingMutex);
    return m_members;
}

void PRPVirtualPath::Private::setMembers(const VirtualPathMembers& members)
{
    QMutexLocker locker(&m_pendingMutex);
    m_members = members;
}

int PRPVirtualPath::Private::missing() const
{
    QMutexLocker locker(&m_pendingMutex);
    return m_missing;
}

void PRPVirtualPath::Private::setMissing(int missing)
{
    QMutexLocker locker(&m_pendingMutex);
    m_missing = missing;
}

PRPVirtualPath::PRPVirtualPath(std::shared_ptr<Private> d)
    : PoolRequestPrivate(std::move(d))
{
}

PRPVirtualPath PRPVirtualPath::of(const PoolRequestPrivate& request)
{
    // The cast below is unchecked, and the assertion vanishes in release builds, so callers must
    // test the kind first.
    Q_ASSERT(request.d()->kind == VirtualPathRequest);
    return PRPVirtualPath(std::static_pointer_cast<Private>(request.m_d));
}

PRPVirtualPath PRPVirtualPath::deletion(const VirtualPath& path)
{
    return PRPVirtualPath(std::make_shared<Private>(DeleteVirtualPath, QList<VirtualPath> { path }, true));
}

PRPVirtualPath PRPVirtualPath::move(const VirtualPath& from, const VirtualPath& to)
{
    return PRPVirtualPath(std::make_shared<Private>(MoveVirtualPath, QList<VirtualPath> { from, to }, true));
}

PRPVirtualPath PRPVirtualPath::copy(const VirtualPath& from, const VirtualPath& to, bool recursive)
{
    return PRPVirtualPath(std::make_shared<Private>(CopyVirtualPath, QList<VirtualPath> { from, to }, recursive));
}

PRPVirtualPath PRPVirtualPath::restore(const VirtualPathMembers& members)
{
    auto d = std::make_shared<Private>(RestoreVirtualPathMembers, members.keys(), false);
    // The members go in before the loop, whose last path makes the request Ready.
    d->setMembers(members);
    for (auto it = members.cbegin(); it != members.cend(); ++it)
        d->setVirtualPathLoaded(it.key(), true);
    return PRPVirtualPath(std::move(d));
}

PRPVmi::Private::Private(const MediaItemPtr& item)
    : PoolRequestPrivate::Private(FillMediaItem, MediaItemRequest, kPriority)
    , item(item)
{
    // Lets this request be dropped when the database thread stops; virtual path requests leave the
    // bit clear.
    flags = 1;
}

bool PRPVmi::Private::isLoaded() const
{
    QMutexLocker locker(&m_resultMutex);
    return m_result.isValid();
}

// The result is stored before the state changes, so whoever hears Ready can already read it. An
// answer that is ok but holds no valid item counts as Failed.
void PRPVmi::Private::setMediaItemLoaded(const VirtualMediaItem& result, bool ok)
{
    bool found = false;
    {
        QMutexLocker locker(&m_resultMutex);
        m_result = ok ? result : VirtualMediaItem();
        found = m_result.isValid();
    }
    setState(found ? Ready : Failed);
}

// The load already brought the result, so nothing remains to be done.
void PRPVmi::Private::execute()
{
    setState(Done);
}

VirtualMediaItem PRPVmi::Private::result() const
{
    QMutexLocker locker(&m_resultMutex);
    return m_result;
}

PRPVmi::PRPVmi(std::shared_ptr<Private> d)
    : PoolRequestPrivate(std::move(d))
{
}

PRPVmi PRPVmi::forItem(const MediaItemPtr& item)
{
    // A null item is replaced by an empty one, so the request's item is never null.
    return PRPVmi(std::make_shared<Private>(item ? item : std::make_shared<MediaItem>()));
}

// The pointer is borrowed: it stays valid only while some handle shares the state.
PRPVmi::Private* PRPVmi::of(const PoolRequestPrivate& request)
{
    return request.d()->kind == MediaItemRequest ? static_cast<Private*>(request.d()) : nullptr;
}
