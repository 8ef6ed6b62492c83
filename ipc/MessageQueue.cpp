#include "MessageQueue.h"

#include "IPCMemoryBuffer.h"
#include "InterProcessException.h"
#include "NamedCondition.h"
#include "NamedMutex.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace
{

constexpr int HeaderInts = 3; // capacity, slot size, head

// Holds the queue's named lock and knows whether it still does, so that a
// relock that timed out inside a condition wait is not unlocked twice.
class QueueLock : public IMutex
{
public:
    explicit QueueLock(NamedMutex& mutex) : m_mutex(mutex) { lock(); }
    ~QueueLock() override
    {
        if (m_held)
            m_mutex.unlock();
    }
    void lock() override
    {
        m_mutex.lock();
        m_held = true;
    }
    void unlock() override
    {
        m_held = false;
        m_mutex.unlock();
    }

private:
    NamedMutex& m_mutex;
    bool m_held = false;
};

bool validGeometry(int capacity, int slotSize)
{
    return capacity >= 1 && capacity <= MessageQueue::MaxCapacity && slotSize >= 4 &&
           slotSize <= MessageQueue::MaxSlotSize;
}

} // namespace

int64_t MessageQueue::payloadSize(int capacity, int slotSize)
{
    return (int64_t(slotSize) + 4) * capacity + 4 * HeaderInts;
}

MessageQueue::MessageQueue(IPCCreateOnlyTag, const std::string& name, int capacity, int slotSize)
    : m_owner(true), m_name(name), m_capacity(capacity), m_slotSize(slotSize)
{
    if (!validGeometry(capacity, slotSize))
        throw std::runtime_error("Invalid message queue size");
    m_mutex = std::make_shared<NamedMutex>(Create_Only, name + "_mutex");
    m_sentCondition = std::make_shared<NamedCondition>(Create_Only, name + "_sentCond");
    m_receivedCondition = std::make_shared<NamedCondition>(Create_Only, name + "_receivedCond");
    QueueLock lock(*m_mutex);
    m_buffer = std::make_shared<IPCMemoryBuffer>(name, std::string(), payloadSize(capacity, slotSize), false);
    int32_t* h = header();
    h[0] = capacity;
    h[1] = slotSize;
    h[2] = 0;
    std::memset(h + HeaderInts, 0, sizeof(int32_t) * capacity);
}

MessageQueue::MessageQueue(IPCOpenOnlyTag, const std::string& name) : m_owner(false), m_name(name)
{
    m_mutex = std::make_shared<NamedMutex>(Open_Only, name + "_mutex");
    m_sentCondition = std::make_shared<NamedCondition>(Open_Only, name + "_sentCond");
    m_receivedCondition = std::make_shared<NamedCondition>(Open_Only, name + "_receivedCond");
    QueueLock lock(*m_mutex);
    m_buffer = std::make_shared<IPCMemoryBuffer>(false);
    m_buffer->setCurrentName(name);
    m_buffer->newBuffer();
    if (m_buffer->GetSize() < 4 * HeaderInts)
        throw InterProcessException("IPC message queue layout is invalid");
    const int32_t* h = header();
    m_capacity = h[0];
    m_slotSize = h[1];
    checkedHead();
}

MessageQueue::~MessageQueue()
{
    // Let an operation of another thread of this process end first; a peer
    // that died holding the lock must not keep us here.
    if (m_mutex && m_mutex->timedLock(std::min(m_mutex->lockTimeoutMs(), 1000)))
        m_mutex->unlock();
}

int32_t* MessageQueue::header() const
{
    return static_cast<int32_t*>(m_buffer->GetAddress());
}

int MessageQueue::checkedHead() const
{
    // The peer may have written anything here since the last look, and may
    // write again while we look: each field is read once, and only the copy
    // that was checked is used.
    const volatile int32_t* h = header();
    const int32_t capacity = h[0];
    const int32_t slotSize = h[1];
    const int32_t head = h[2];
    if (!validGeometry(m_capacity, m_slotSize) || capacity != m_capacity || slotSize != m_slotSize ||
        payloadSize(m_capacity, m_slotSize) > m_buffer->GetSize() || head < 0 || head >= m_capacity)
        throw InterProcessException("IPC message queue layout is invalid");
    return head;
}

void MessageQueue::setOwnership(bool owner)
{
    m_owner = owner;
    m_buffer->setOwnership(owner);
    m_sentCondition->setOwnership(owner);
    m_receivedCondition->setOwnership(owner);
    m_mutex->setOwnership(owner);
}

void MessageQueue::setLockTimeoutMs(int ms)
{
    m_mutex->setLockTimeoutMs(ms);
}

bool MessageQueue::storeLocked(const void* message, std::size_t length)
{
    const int head = checkedHead();
    int32_t* h = header();
    int32_t* flags = h + HeaderInts;
    unsigned char* slots = reinterpret_cast<unsigned char*>(flags + m_capacity);
    for (int i = 0; i < m_capacity; ++i)
    {
        const int slot = (head + i) % m_capacity;
        if (flags[slot] != 0)
            continue;
        unsigned char* target = slots + std::size_t(slot) * m_slotSize;
        std::memcpy(target, message, length);
        std::memset(target + length, 0, m_slotSize - length);
        flags[slot] = 1;
        m_sentCondition->notify_one();
        return true;
    }
    return false;
}

bool MessageQueue::takeLocked(void* buffer, std::size_t length)
{
    const int head = checkedHead();
    int32_t* h = header();
    int32_t* flags = h + HeaderInts;
    const unsigned char* slots = reinterpret_cast<const unsigned char*>(flags + m_capacity);
    if (flags[head] != 1)
        return false;
    const std::size_t copied = length < std::size_t(m_slotSize) ? length : std::size_t(m_slotSize);
    std::memcpy(buffer, slots + std::size_t(head) * m_slotSize, copied);
    std::memset(static_cast<unsigned char*>(buffer) + copied, 0, length - copied);
    m_receivedCondition->notify_one();
    flags[head] = 0;
    h[2] = (head + 1) % m_capacity;
    return true;
}

bool MessageQueue::store(const void* message, std::size_t length, Wait wait, int ms)
{
    if (length > std::size_t(m_slotSize))
        throw std::runtime_error("Message longer than a queue slot");
    QueueLock lock(*m_mutex);
    if (storeLocked(message, length))
        return true;
    switch (wait)
    {
    case Wait::None:
        return false;
    case Wait::Once:
        m_receivedCondition->timed_wait(ms, lock);
        return storeLocked(message, length);
    case Wait::Forever:
        for (;;)
        {
            m_receivedCondition->wait(lock);
            if (storeLocked(message, length))
                return true;
        }
    }
    return false;
}

bool MessageQueue::take(void* buffer, std::size_t length, Wait wait, int ms)
{
    QueueLock lock(*m_mutex);
    if (takeLocked(buffer, length))
        return true;
    switch (wait)
    {
    case Wait::None:
        return false;
    case Wait::Once:
        m_sentCondition->timed_wait(ms, lock);
        return takeLocked(buffer, length);
    case Wait::Forever:
        for (;;)
        {
            m_sentCondition->wait(lock);
            if (takeLocked(buffer, length))
                return true;
        }
    }
    return false;
}

void MessageQueue::send(const void* message, std::size_t length, unsigned int)
{
    store(message, length, Wait::Forever, 0);
}

bool MessageQueue::try_send(const void* message, std::size_t length, unsigned int)
{
    return store(message, length, Wait::None, 0);
}

bool MessageQueue::timed_send(const void* message, std::size_t length, unsigned int, int ms)
{
    return store(message, length, Wait::Once, ms);
}

void MessageQueue::receive(void* buffer, std::size_t length, std::size_t&, unsigned int&)
{
    take(buffer, length, Wait::Forever, 0);
}

bool MessageQueue::try_receive(void* buffer, std::size_t length, std::size_t&, unsigned int&)
{
    return take(buffer, length, Wait::None, 0);
}

bool MessageQueue::timed_receive(void* buffer, std::size_t length, std::size_t&, unsigned int&, int ms)
{
    return take(buffer, length, Wait::Once, ms);
}
