#include "LockWatcher.h"

#include "DualFolderLockData.h"

template <class LockData>
LockWatcher<LockData>::LockWatcher(QObject* parent)
    : LockWatcherBase(parent)
    , ticket_(std::make_shared<LockTicket<LockData>>())
{
    ticket_->placeholder = true;
}

template <class LockData>
LockWatcher<LockData>::~LockWatcher()
{
    leaveTicket();
}

template <class LockData>
void LockWatcher<LockData>::leaveTicket()
{
    if (!ticket_ || ticket_->placeholder)
        return;
    {
        QMutexLocker locker(&ticket_->mutex);
        ticket_->watchers.removeAll(this);
    }
    QCoreApplication::removePostedEvents(this, LockEventBase::eventType());
}

template <class LockData>
void LockWatcher<LockData>::attach(const LockTicketPtr<LockData>& ticket)
{
    if (!ticket || ticket == ticket_)
        return;
    leaveTicket();
    ticket_ = ticket;
    if (ticket_->placeholder)
        return;

    QMutexLocker locker(&ticket_->mutex);
    if (ticket_->watchers.contains(this))
        return;
    const int status = ticket_->status;
    using Ticket = LockTicket<LockData>;
    const struct {
        int bit;
        LockEventBase::Kind kind;
    } replay[] = {
        {Ticket::Locked, LockEventBase::LockedKind},
        {Ticket::LockFailed, LockEventBase::LockFailedKind},
        {Ticket::Unlocked, LockEventBase::UnlockedKind},
        {Ticket::UnlockFailed, LockEventBase::UnlockFailedKind},
    };
    for (const auto& r : replay) {
        if (status & r.bit)
            QCoreApplication::postEvent(this, new LockEvent<LockData>(r.kind), Qt::NormalEventPriority);
    }
    ticket_->watchers.append(this);
}

template <class LockData>
void LockWatcher<LockData>::detach()
{
    leaveTicket();
    ticket_ = std::make_shared<LockTicket<LockData>>();
    ticket_->placeholder = true;
}

template <class LockData>
void LockWatcher<LockData>::handleLockEvent(LockEventBase* e)
{
    switch (e->kind()) {
    case LockEventBase::LockedKind:
        emit locked();
        break;
    case LockEventBase::LockFailedKind:
        emit lockFailed();
        break;
    case LockEventBase::UnlockedKind:
        emit unlocked();
        break;
    case LockEventBase::UnlockFailedKind:
        emit unlockFailed();
        break;
    }
}

template class LockWatcher<DualFolderLockData>;
