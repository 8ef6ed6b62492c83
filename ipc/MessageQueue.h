#pragma once

#include "IPCOpenMode.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class IPCMemoryBuffer;
class NamedCondition;
class NamedMutex;

// A fixed-capacity queue of fixed-size slots in one shared file, guarded by a
// named lock, with conditions for "stored" and "taken". Shared file payload:
// int32 capacity N, int32 slot size S, int32 head, N int32 flags, N slots.
// Objects: file = name, lock = name + "_mutex", conditions name + "_sentCond"
// and name + "_receivedCond".
//
// The peer can write anything into the shared file, so capacity, slot size
// and head are checked on every access; a corrupt queue throws
// std::runtime_error. Lock waits are bounded (NamedMutex::lock).
class MessageQueue
{
public:
    static constexpr int MaxCapacity = 1024;
    static constexpr int MaxSlotSize = 65536;

    MessageQueue(IPCCreateOnlyTag, const std::string& name, int capacity, int slotSize);
    MessageQueue(IPCOpenOnlyTag, const std::string& name);
    ~MessageQueue();
    MessageQueue(const MessageQueue&) = delete;
    MessageQueue& operator=(const MessageQueue&) = delete;

    // Sending: length must not exceed the slot size (std::runtime_error);
    // the rest of the slot is zero-filled. priority is ignored. send and
    // receive wait for room or a message without limit (their lock waits stay
    // bounded); the channel itself uses only the try and timed forms.
    void send(const void* message, std::size_t length, unsigned int priority);
    bool try_send(const void* message, std::size_t length, unsigned int priority);
    bool timed_send(const void* message, std::size_t length, unsigned int priority, int ms);

    // Receiving copies length bytes (at most the slot size; the rest of the
    // caller's buffer is zero-filled). receivedLength and priority are not
    // written.
    void receive(void* buffer, std::size_t length, std::size_t& receivedLength, unsigned int& priority);
    bool try_receive(void* buffer, std::size_t length, std::size_t& receivedLength, unsigned int& priority);
    bool timed_receive(void* buffer, std::size_t length, std::size_t& receivedLength, unsigned int& priority,
                       int ms);

    int capacity() const { return m_capacity; }
    int slotSize() const { return m_slotSize; }
    const std::string& name() const { return m_name; }

    bool isOwner() const { return m_owner; }
    // Sets the owner flag of the queue and of its file, lock and conditions.
    void setOwnership(bool owner);

    // Longest wait for the named lock before an operation throws.
    void setLockTimeoutMs(int ms);

    // Payload size of a queue: (S + 4) * N + 12.
    static int64_t payloadSize(int capacity, int slotSize);

private:
    enum class Wait { None, Once, Forever };
    bool store(const void* message, std::size_t length, Wait wait, int ms);
    bool take(void* buffer, std::size_t length, Wait wait, int ms);
    bool storeLocked(const void* message, std::size_t length);
    bool takeLocked(void* buffer, std::size_t length);
    int32_t* header() const;
    // Checks the shared header and answers the head it held.
    int checkedHead() const;

    bool m_owner = false;
    std::string m_name;
    int m_capacity = 0;
    int m_slotSize = 0;
    std::shared_ptr<NamedMutex> m_mutex;
    std::shared_ptr<NamedCondition> m_sentCondition;
    std::shared_ptr<NamedCondition> m_receivedCondition;
    std::shared_ptr<IPCMemoryBuffer> m_buffer;
};
