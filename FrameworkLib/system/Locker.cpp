#include "Locker.h"

#include <QMetaObject>
#include <QThread>

#include "DualFolderLockData.h"
#include "Lockable.h"
#include "LockerEvent.h"
#include "LogToConsole.h"

namespace {

// The key under which a folder is held: the path itself where the file
// system tells letter case apart, its case-folded form where it does not.
// Always with its trailing '/', so that "/A" is no parent of "/AB/".
QString folderIdentity(const QString& folder)
{
#if defined(Q_OS_DARWIN) || defined(Q_OS_WIN)
    QString key = folder.toCaseFolded();
#else
    QString key = folder;
#endif
    if (!key.isEmpty() && !key.endsWith(QLatin1Char('/')))
        key.append(QLatin1Char('/'));
    return key;
}

template <class Set, class Ptr>
bool contains(const Set& set, const Ptr& p)
{
    return set.find(p) != set.end();
}

} // namespace

template <class LockData>
Locker<LockData>::Locker(Lockable<LockData>* lockable, bool forwardSharedLocks, QObject* parent)
    : LockerBase(parent)
    , lockable_(lockable)
    , forwardSharedLocks_(forwardSharedLocks)
{
}

template <class LockData>
Locker<LockData>::~Locker() = default;

template <class LockData>
bool Locker<LockData>::isIdle() const
{
    return pendingLocks_.empty() && pendingUnlocks_.empty() && lockedTickets_.empty() && directTickets_.empty()
        && releaseOnConfirm_.empty() && plainFolders_.isEmpty() && recursiveFolders_.isEmpty();
}

template <class LockData>
void Locker<LockData>::handleLockerEvent(QEvent* e)
{
    auto* request = static_cast<LockerEvent<LockData>*>(e);
    if (!request->ticket())
        return;
    if (request->kind() == LockerEvent<LockData>::LockKind)
        handleLock(request->ticket());
    else if (request->kind() == LockerEvent<LockData>::UnlockKind)
        handleUnlock(request->ticket());
}

template <class LockData>
bool Locker<LockData>::conflicts(const QString& folder, bool recursive, bool shared,
                                 const std::function<bool(const LockData&)>& passes) const
{
    if (folder.isEmpty())
        return false;
    const QString key = folderIdentity(folder);

    // Every holder met counts, not only the first: a reader may join other
    // readers, never a writer.
    auto refusedBy = [shared, &passes](const QVector<TicketPtr>& holders) {
        for (const TicketPtr& holder : holders) {
            if (passes && passes(holder->data))
                continue;
            if (!(shared && holder->data.isReadOnly()))
                return true;
        }
        return false;
    };

    for (auto it = plainFolders_.cbegin(); it != plainFolders_.cend(); ++it) {
        const bool meets = it.key() == key || (recursive && it.key().startsWith(key));
        if (meets && refusedBy(it.value()))
            return true;
    }
    for (auto it = recursiveFolders_.cbegin(); it != recursiveFolders_.cend(); ++it) {
        const bool meets = it.key() == key || (recursive && it.key().startsWith(key))
            || (!it.key().isEmpty() && key.startsWith(it.key()));
        if (meets && refusedBy(it.value()))
            return true;
    }
    return false;
}

template <class LockData>
void Locker<LockData>::registerFolder(const QString& folder, bool recursive, const TicketPtr& ticket)
{
    if (folder.isEmpty())
        return;
    FolderHash& hash = recursive ? recursiveFolders_ : plainFolders_;
    hash[folderIdentity(folder)].append(ticket);
}

template <class LockData>
void Locker<LockData>::unregisterFolders(const TicketPtr& ticket)
{
    for (const QString& folder : {ticket->data.sourceFolder, ticket->data.destinationFolder}) {
        if (folder.isEmpty())
            continue;
        const QString key = folderIdentity(folder);
        for (FolderHash* hash : {&plainFolders_, &recursiveFolders_}) {
            auto it = hash->find(key);
            if (it == hash->end())
                continue;
            it.value().removeAll(ticket);
            if (it.value().isEmpty())
                hash->erase(it);
        }
    }
}

template <class LockData>
void Locker<LockData>::handleLock(const TicketPtr& ticket)
{
    using Ticket = LockTicket<LockData>;
    if (contains(lockedTickets_, ticket) || contains(pendingLocks_, ticket) || contains(pendingUnlocks_, ticket)
        || contains(directTickets_, ticket))
        return;

    const LockData& d = ticket->data;
    if (!lockable_ || conflicts(d.sourceFolder, d.sourceRecursive, d.sourceShared)
        || conflicts(d.destinationFolder, d.destinationRecursive, d.destinationShared)) {
        QMutexLocker locker(&ticket->mutex);
        ticket->status = Ticket::LockFailed;
        ticket->postToWatchers(LockEventBase::LockFailedKind);
        return;
    }

    if (!forwardSharedLocks_ && d.isReadOnly()) {
        directTickets_.insert(ticket);
        QMutexLocker locker(&ticket->mutex);
        ticket->status = Ticket::Requested;
        ticket->status = Ticket::Locked;
        ticket->postToWatchers(LockEventBase::LockedKind);
        return;
    }

    registerFolder(d.sourceFolder, d.sourceRecursive, ticket);
    registerFolder(d.destinationFolder, d.destinationRecursive, ticket);
    pendingLocks_.insert(ticket);
    {
        QMutexLocker locker(&ticket->mutex);
        if (ticket->status == Ticket::New)
            ticket->status = Ticket::Requested;
    }
    lockable_->lock(ticket);
}

template <class LockData>
void Locker<LockData>::lockDone(const TicketPtr& ticket)
{
    using Ticket = LockTicket<LockData>;
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, ticket] { lockDone(ticket); }, Qt::QueuedConnection);
        return;
    }
    if (!ticket || pendingLocks_.erase(ticket) == 0)
        return;
    lockedTickets_.insert(ticket);
    {
        QMutexLocker locker(&ticket->mutex);
        if (ticket->status == Ticket::Requested) {
            ticket->status = Ticket::Locked;
            ticket->postToWatchers(LockEventBase::LockedKind);
        }
    }
    if (releaseOnConfirm_.erase(ticket) > 0)
        handleUnlock(ticket);
}

template <class LockData>
void Locker<LockData>::handleUnlock(const TicketPtr& ticket)
{
    using Ticket = LockTicket<LockData>;
    if (contains(pendingUnlocks_, ticket))
        return;

    if (contains(directTickets_, ticket)) {
        directTickets_.erase(ticket);
        lockedTickets_.erase(ticket);
        QMutexLocker locker(&ticket->mutex);
        if (ticket->status == Ticket::Locked)
            ticket->status |= Ticket::UnlockRequested;
        ticket->status = (ticket->status & ~Ticket::UnlockRequested) | Ticket::Unlocked;
        ticket->postToWatchers(LockEventBase::UnlockedKind);
        return;
    }

    if (contains(lockedTickets_, ticket)) {
        lockedTickets_.erase(ticket);
        pendingUnlocks_.insert(ticket);
        {
            QMutexLocker locker(&ticket->mutex);
            if (ticket->status == Ticket::Locked)
                ticket->status |= Ticket::UnlockRequested;
        }
        lockable_->unlock(ticket);
        return;
    }

    if (contains(pendingLocks_, ticket)) {
        releaseOnConfirm_.insert(ticket);
        return;
    }

    QMutexLocker locker(&ticket->mutex);
    if (ticket->status & Ticket::UnlockRequested) {
        ticket->status = (ticket->status & ~Ticket::UnlockRequested) | Ticket::UnlockFailed;
        LogToConsole(QStringLiteral("Locker: the lock of %1 and %2 could not be released: it was neither held nor "
                                    "being taken")
                         .arg(ticket->data.sourceFolder, ticket->data.destinationFolder));
        ticket->postToWatchers(LockEventBase::UnlockFailedKind);
    }
}

template <class LockData>
void Locker<LockData>::unlockDone(const TicketPtr& ticket)
{
    using Ticket = LockTicket<LockData>;
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, [this, ticket] { unlockDone(ticket); }, Qt::QueuedConnection);
        return;
    }
    if (!ticket || pendingUnlocks_.erase(ticket) == 0)
        return;
    unregisterFolders(ticket);
    QMutexLocker locker(&ticket->mutex);
    if (ticket->status & Ticket::UnlockRequested) {
        ticket->status = (ticket->status & ~Ticket::UnlockRequested) | Ticket::Unlocked;
        ticket->postToWatchers(LockEventBase::UnlockedKind);
    }
}

template class Locker<DualFolderLockData>;
