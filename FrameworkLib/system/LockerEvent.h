#pragma once

#include <QEvent>

#include "LockTicket.h"
#include "LockerBase.h"

// A lock or unlock request for a target's locker, of the locker event type.
template <class LockData>
class LockerEvent : public QEvent
{
public:
    enum Kind {
        LockKind = 0,
        UnlockKind = 1,
    };

    LockerEvent(const LockTicketPtr<LockData>& ticket, Kind kind)
        : QEvent(LockerBase::eventType())
        , ticket_(ticket)
        , kind_(kind)
    {
    }

    const LockTicketPtr<LockData>& ticket() const { return ticket_; }
    Kind kind() const { return kind_; }

private:
    LockTicketPtr<LockData> ticket_;
    Kind kind_;
};
