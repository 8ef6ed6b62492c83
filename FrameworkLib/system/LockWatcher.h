#pragma once

#include "LockTicket.h"
#include "LockWatcherBase.h"

// Watches one ticket at a time and emits the signal of every answer that
// reaches it. Starts with an empty placeholder ticket.
template <class LockData>
class LockWatcher : public LockWatcherBase
{
public:
    explicit LockWatcher(QObject* parent = nullptr);
    // Leaves the ticket's watcher list first, so nothing is posted to a
    // watcher that is going away.
    ~LockWatcher() override;

    const LockTicketPtr<LockData>& ticket() const { return ticket_; }

    // Moves the watcher onto `ticket`. Answers of the old ticket still queued
    // are dropped; the answers the new ticket already has are replayed, so a
    // target that answered before the watcher came loses nothing.
    void attach(const LockTicketPtr<LockData>& ticket);

    // Leaves the current ticket for a fresh placeholder; nothing more is
    // posted to this watcher for the old one.
    void detach();

protected:
    void handleLockEvent(LockEventBase* e) override;

private:
    void leaveTicket();

    LockTicketPtr<LockData> ticket_;
};
