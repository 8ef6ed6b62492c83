#include "NamedCondition.h"

#include "IPCMemoryBuffer.h"
#include "InterProcessException.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// The counter sits in a shared file mapping, so the futex is keyed by the
// file and wakes waiters in every process that maps it (not the private form).
void futexWait(int32_t* address, int32_t seen, std::chrono::nanoseconds slice)
{
    timespec timeout;
    timeout.tv_sec = static_cast<time_t>(slice.count() / 1000000000);
    timeout.tv_nsec = static_cast<long>(slice.count() % 1000000000);
    ::syscall(SYS_futex, address, FUTEX_WAIT, seen, &timeout, nullptr, 0);
}

void futexWakeAll(int32_t* address)
{
    ::syscall(SYS_futex, address, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

// A peer that only adds to the counter and never wakes still gets seen
// within one slice.
constexpr std::chrono::milliseconds PollSlice(7);

} // namespace

NamedCondition::NamedCondition(IPCCreateOnlyTag, const std::string& name)
    : m_buffer(std::make_unique<IPCMemoryBuffer>(name, std::string(), 4, false))
{
}

NamedCondition::NamedCondition(IPCOpenOnlyTag, const std::string& name)
    : m_buffer(std::make_unique<IPCMemoryBuffer>(false))
{
    m_buffer->setCurrentName(name);
    m_buffer->newBuffer();
    if (m_buffer->GetSize() < 4)
        throw InterProcessException("IPC condition file is too small");
}

NamedCondition::~NamedCondition() = default;

int32_t* NamedCondition::word() const
{
    return static_cast<int32_t*>(m_buffer->GetAddress());
}

int32_t NamedCondition::counter() const
{
    return __atomic_load_n(word(), __ATOMIC_ACQUIRE);
}

void NamedCondition::notify_one()
{
    __atomic_add_fetch(word(), 1, __ATOMIC_ACQ_REL);
    // Every waiter re-checks its own queue, so waking all is safe; a queue has
    // one reader and one writer, so it is also cheap.
    futexWakeAll(word());
}

void NamedCondition::wait(IMutex& mutex)
{
    const int32_t seen = counter();
    mutex.unlock();
    while (counter() == seen)
        futexWait(word(), seen, PollSlice);
    mutex.lock();
}

bool NamedCondition::timed_wait(int ms, IMutex& mutex)
{
    // Even a zero time-out gives the peer one step to answer: a full queue
    // posted to at 0 ms drops its message only after that step.
    const auto wanted = std::chrono::milliseconds(ms < 0 ? 0 : ms);
    const auto deadline = std::chrono::steady_clock::now() + std::max<std::chrono::milliseconds>(wanted, PollSlice);
    const int32_t seen = counter();
    mutex.unlock();
    bool changed = false;
    for (;;)
    {
        if (counter() != seen)
        {
            changed = true;
            break;
        }
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::nanoseconds::zero())
            break;
        futexWait(word(), seen, std::min<std::chrono::nanoseconds>(left, PollSlice));
    }
    mutex.lock();
    return changed;
}

void NamedCondition::setOwnership(bool owner)
{
    m_buffer->setOwnership(owner);
}

bool NamedCondition::isOwner() const
{
    return m_buffer->isOwner();
}
