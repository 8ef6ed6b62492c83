#include "NamedCondition.h"

#include "IPCMemoryBuffer.h"
#include "InterProcessException.h"

#include <chrono>
#include <unistd.h>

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

int32_t NamedCondition::counter() const
{
    return __atomic_load_n(static_cast<int32_t*>(m_buffer->GetAddress()), __ATOMIC_ACQUIRE);
}

void NamedCondition::notify_one()
{
    __atomic_add_fetch(static_cast<int32_t*>(m_buffer->GetAddress()), 1, __ATOMIC_ACQ_REL);
}

void NamedCondition::wait(IMutex& mutex)
{
    const int32_t seen = counter();
    mutex.unlock();
    while (counter() == seen)
        ::usleep(250);
    mutex.lock();
}

bool NamedCondition::timed_wait(int ms, IMutex& mutex)
{
    const auto start = std::chrono::steady_clock::now();
    const auto limit = std::chrono::milliseconds(ms < 0 ? 0 : ms);
    const int32_t seen = counter();
    mutex.unlock();
    bool changed = false;
    for (;;)
    {
        ::usleep(7000);
        if (counter() != seen)
        {
            changed = true;
            break;
        }
        if (std::chrono::steady_clock::now() - start > limit)
            break;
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
