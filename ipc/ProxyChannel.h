#pragma once

#include <cstddef>
#include <memory>
#include <string>

class ProxyQueue;

// A request queue and its response queue, both created by the process that
// owns the channel or both opened from the other process.
class ProxyChannel
{
public:
    // Makes the request queue first, then the response queue.
    ProxyChannel(const std::string& requestName, const std::string& responseName, bool create);
    ~ProxyChannel();

    bool tryReceiveRequest(void* buffer, std::size_t length, std::size_t& received);
    bool timedReceiveRequest(void* buffer, std::size_t length, std::size_t& received, int ms);
    bool timedSendRequest(const void* message, std::size_t length, int ms);
    bool timedReceiveResponse(void* buffer, std::size_t length, std::size_t& received, int ms);
    bool timedSendResponse(const void* message, std::size_t length, int ms);

    // Hands the removal of every named object of both queues to (or away
    // from) this process.
    void setOwnership(bool owner);
    bool isOwner() const { return m_owner; }

    // Longest wait for a queue's named lock (a dead peer may hold it).
    void setLockTimeoutMs(int ms);

    const std::string& requestQueueName() const { return m_requestQueueName; }
    const std::string& responseQueueName() const { return m_responseQueueName; }

private:
    bool m_owner = false;
    std::string m_requestQueueName;
    std::string m_responseQueueName;
    std::shared_ptr<ProxyQueue> m_requests;
    std::shared_ptr<ProxyQueue> m_responses;
};
