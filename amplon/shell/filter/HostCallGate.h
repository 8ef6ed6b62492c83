#pragma once

#include <QReadWriteLock>

#include <functional>

namespace amplon {

class IHostAdapter;

// How work on the pool reaches a host adapter that may go before the work
// ends: a call goes through only while the adapter is there, and the
// adapter, as it goes, waits only for the calls under way, never for work
// still queued. Shared by the adapter and the jobs that call it.
class HostCallGate
{
public:
    explicit HostCallGate(IHostAdapter* host) : host(host) {}

    // Runs call with the adapter, which stays until it returns; false, and
    // call not run, once the adapter has gone.
    bool enter(std::function<void(IHostAdapter&)> const& call);
    // From the adapter's teardown: waits for the calls under way (the
    // adapter makes them give up first); none starts afterwards.
    void close();

private:
    // Calls read, the teardown writes.
    QReadWriteLock lock{QReadWriteLock::Recursive};
    IHostAdapter* host;
};

} // namespace amplon
