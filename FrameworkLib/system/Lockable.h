#pragma once

#include "LockTicket.h"
#include "Locker.h"

// A long-lived object that holds media on its own thread and can be asked to
// keep away from folders. Its constructor creates `locker` (no parent, in the
// target's thread), which grants or refuses requests on its behalf and calls
// lock() and unlock() there. The target confirms with Locker::lockDone and
// Locker::unlockDone, during the call or later.
template <class LockData>
class Lockable
{
public:
    virtual ~Lockable() { delete locker; }

    virtual void lock(const LockTicketPtr<LockData>& ticket) = 0;
    virtual void unlock(const LockTicketPtr<LockData>& ticket) = 0;

    Locker<LockData>* locker = nullptr;
};
