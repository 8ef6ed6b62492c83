#pragma once

#include "IMutex.h"
#include "IPCOpenMode.h"

#include <cstdint>
#include <memory>
#include <string>

class IPCMemoryBuffer;

// A condition between processes: a 32-bit counter in its own shared file
// (payload 4 bytes, file named by the condition's name). notify_one adds 1
// and wakes the waiters of every process through a futex on the counter;
// waiters also look again every 7 ms, for a peer that only counts.
class NamedCondition
{
public:
    NamedCondition(IPCCreateOnlyTag, const std::string& name);
    NamedCondition(IPCOpenOnlyTag, const std::string& name);
    ~NamedCondition();
    NamedCondition(const NamedCondition&) = delete;
    NamedCondition& operator=(const NamedCondition&) = delete;

    // Unlocks mutex, sleeps until the counter changes, locks mutex again.
    void wait(IMutex& mutex);
    // Unlocks mutex, sleeps until the counter changes or ms (at least 7) have
    // passed, locks mutex again. Answers whether the counter changed.
    bool timed_wait(int ms, IMutex& mutex);
    // Adds 1 to the counter; callers hold the queue's lock.
    void notify_one();

    void setOwnership(bool owner);
    bool isOwner() const;

private:
    int32_t* word() const;
    int32_t counter() const;

    std::unique_ptr<IPCMemoryBuffer> m_buffer;
};
