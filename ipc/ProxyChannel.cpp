#include "ProxyChannel.h"

#include "MessageQueue.h"
#include "ProxyQueue.h"

ProxyChannel::ProxyChannel(const std::string& requestName, const std::string& responseName, bool create)
    : m_owner(create), m_requestQueueName(requestName), m_responseQueueName(responseName)
{
    m_requests = std::make_shared<ProxyQueue>(requestName, create);
    m_responses = std::make_shared<ProxyQueue>(responseName, create);
}

ProxyChannel::~ProxyChannel() = default;

bool ProxyChannel::tryReceiveRequest(void* buffer, std::size_t length, std::size_t& received)
{
    unsigned int priority = 0;
    return m_requests->queue().try_receive(buffer, length, received, priority);
}

bool ProxyChannel::timedReceiveRequest(void* buffer, std::size_t length, std::size_t& received, int ms)
{
    unsigned int priority = 0;
    return m_requests->queue().timed_receive(buffer, length, received, priority, ms);
}

bool ProxyChannel::timedSendRequest(const void* message, std::size_t length, int ms)
{
    return m_requests->queue().timed_send(message, length, 0, ms);
}

bool ProxyChannel::timedReceiveResponse(void* buffer, std::size_t length, std::size_t& received, int ms)
{
    unsigned int priority = 0;
    return m_responses->queue().timed_receive(buffer, length, received, priority, ms);
}

bool ProxyChannel::timedSendResponse(const void* message, std::size_t length, int ms)
{
    return m_responses->queue().timed_send(message, length, 0, ms);
}

void ProxyChannel::setOwnership(bool owner)
{
    m_owner = owner;
    m_requests->queue().setOwnership(owner);
    m_responses->queue().setOwnership(owner);
}

void ProxyChannel::setLockTimeoutMs(int ms)
{
    m_requests->queue().setLockTimeoutMs(ms);
    m_responses->queue().setLockTimeoutMs(ms);
}
