/*
 * Keeps the read lock for the whole call, so close, needing the write lock, waits before clearing
 * host.
 */
#include "HostCallGate.h"

namespace amplon {

bool HostCallGate::enter(std::function<void(IHostAdapter&)> const& call)
{
    QReadLocker const reading(&lock);
    if (!host)
        return false;
    call(*host);
    return true;
}

void HostCallGate::close()
{
    QWriteLocker const writing(&lock);
    host = nullptr;
}

} // namespace amplon
