#include "ProxyBase.h"

#include "BFDebugUtil.h"
#include "CallCancelled.h"
#include "ChannelLeftovers.h"
#include "EmptyHandlerCall.h"
#include "IPCNameRules.h"
#include "Mutex.h"
#include "ProxyChannel.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <mutex>
#include <signal.h>
#include <sstream>
#include <stdexcept>
#include <thread>
#include <unistd.h>

namespace
{

// The request a thread is serving, whose number its answer bears.
struct ServedRequest
{
    const ProxyBase* proxy = nullptr;
    uint32_t number = 0;
};
thread_local ServedRequest served;

// Sets the served request for one routing; a handler may serve another
// request inside it.
class ServingRequest
{
public:
    ServingRequest(const ProxyBase* proxy, uint32_t number) : m_outer(served) { served = {proxy, number}; }
    ~ServingRequest() { served = m_outer; }
    ServingRequest(const ServingRequest&) = delete;
    ServingRequest& operator=(const ServingRequest&) = delete;

private:
    ServedRequest m_outer;
};

// Runs a queue operation; any failure in it (a lock the dead peer holds, a
// queue it corrupted) breaks the channel before it propagates.
template <class F>
bool guarded(std::atomic<bool>& broken, F operation)
{
    try
    {
        return operation();
    }
    catch (...)
    {
        broken = true;
        throw;
    }
}

} // namespace

ProxyBase::ProxyBase(const std::string& channelName, int peerProcessId)
    : m_peerProcessId(peerProcessId), m_channelName(channelName), m_sendLock(std::make_shared<Mutex>())
{
    if (!IPCNameRules::isValidChannelName(channelName))
        throw std::runtime_error("Invalid channel name");
}

ProxyBase::~ProxyBase() = default;

int ProxyBase::processId()
{
    return static_cast<int>(::getpid());
}

bool ProxyBase::isRemoteProcessRunning() const
{
    if (m_peerProcessId == 0)
        return true;
    if (m_peerProcessId < 0)
        return false;
    // A process that has ended but was not reaped yet still answers kill(),
    // so look at its state.
    std::ifstream statFile("/proc/" + std::to_string(m_peerProcessId) + "/stat");
    if (statFile)
    {
        std::string line;
        std::getline(statFile, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos || close + 2 >= line.size())
            return false;
        const char state = line[close + 2];
        return state != 'Z' && state != 'X';
    }
    return ::kill(m_peerProcessId, 0) == 0 || errno == EPERM;
}

void ProxyBase::SleepFor(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string ProxyBase::requestQueueName(int pid) const
{
    return "bfipcreq" + m_channelName + std::to_string(pid);
}

std::string ProxyBase::responseQueueName(int pid) const
{
    return "bfipcrsp" + m_channelName + std::to_string(pid);
}

void ProxyBase::createOwnChannel(int ownId)
{
    ChannelLeftovers::removeUnused();
    m_ownChannel = std::make_shared<ProxyChannel>(requestQueueName(ownId), responseQueueName(ownId), true);
    if (m_lockTimeoutMs > 0)
        m_ownChannel->setLockTimeoutMs(m_lockTimeoutMs);
}

void ProxyBase::openOwnChannel(int ownId)
{
    m_ownChannel = std::make_shared<ProxyChannel>(requestQueueName(ownId), responseQueueName(ownId), false);
    if (m_lockTimeoutMs > 0)
        m_ownChannel->setLockTimeoutMs(m_lockTimeoutMs);
}

void ProxyBase::openPeerChannel()
{
    m_peerChannel = std::make_shared<ProxyChannel>(requestQueueName(m_peerProcessId),
                                                   responseQueueName(m_peerProcessId), false);
    if (m_lockTimeoutMs > 0)
        m_peerChannel->setLockTimeoutMs(m_lockTimeoutMs);
}

void ProxyBase::takeOverDeadPeersObjects()
{
    if (m_peerChannel)
        m_peerChannel->setOwnership(true);
    ChannelLeftovers::removeUnused();
}

void ProxyBase::setLockTimeoutMs(int ms)
{
    m_lockTimeoutMs = ms;
    if (m_ownChannel)
        m_ownChannel->setLockTimeoutMs(ms);
    if (m_peerChannel)
        m_peerChannel->setLockTimeoutMs(ms);
}

void ProxyBase::mapSelectorToFunction(int32_t selector, Handler handler)
{
    m_handlers[selector] = std::move(handler);
}

void ProxyBase::routeIncomingRequest(msgBase* message)
{
    const auto found = m_handlers.find(message->enSelector);
    if (found == m_handlers.end() && m_unknownAnswer)
    {
        const int32_t answer = m_unknownAnswer(message->enSelector);
        if (answer >= 0)
        {
            msgSelectorAndValue<0> refusal;
            refusal.enSelector = answer;
            refusal.value = NotSupportedResult;
            sendResponse(refusal);
        }
        return;
    }
    if (found == m_handlers.end())
        throw std::runtime_error("Unknown selector in handleRequest.");
    if (!found->second)
        throw EmptyHandlerCall();
    found->second(message);
}

void ProxyBase::answerUnknownRequests(std::function<int32_t(int32_t)> answerOf)
{
    m_unknownAnswer = std::move(answerOf);
}

bool ProxyBase::checkAndServeOneRequest(int ms)
{
    if (!m_peerChannel)
        throw std::runtime_error("The peer channel is not open.");
    alignas(8) unsigned char buffer[MessageSlotSize];
    std::size_t received = 0;
    const bool got = guarded(m_broken, [&] {
        return m_peerChannel->tryReceiveRequest(buffer, sizeof(buffer), received) ||
               (ms > 0 && m_peerChannel->timedReceiveRequest(buffer, sizeof(buffer), received, ms));
    });
    if (!got)
        return false;
    routeIncomingRequest(reinterpret_cast<msgBase*>(buffer), CallNumber::read(buffer));
    return true;
}

void ProxyBase::routeIncomingRequest(msgBase* message, uint32_t requestNumber)
{
    ServingRequest serving(this, requestNumber);
    routeIncomingRequest(message);
}

uint32_t ProxyBase::servedRequestNumber() const
{
    return served.proxy == this ? served.number : 0;
}

void ProxyBase::sendResponse(const msgBase* message, std::size_t length)
{
    sendNumberedResponse(message, length, servedRequestNumber());
}

void ProxyBase::sendNumberedResponse(const msgBase* message, std::size_t length, uint32_t requestNumber)
{
    if (!m_peerChannel)
        throw std::runtime_error("Unable to send response");
    // A request without a number comes from a peer that expects none back.
    alignas(8) unsigned char slot[CallNumber::SlotSize] = {};
    const void* bytes = message;
    if (requestNumber != 0 && length <= CallNumber::Offset)
    {
        std::memcpy(slot, message, length);
        CallNumber::stamp(slot, requestNumber);
        bytes = slot;
        length = sizeof(slot);
    }
    const bool sent = sendWhilePeerLives([&](int ms) { return m_peerChannel->timedSendResponse(bytes, length, ms); });
    if (!sent)
    {
        m_broken = true;
        throw std::runtime_error("Unable to send response");
    }
}

void ProxyBase::sendMessageBytes(const void* message, std::size_t length)
{
    if (m_broken)
        throw std::runtime_error("Coms are broken in sendMessage.");
    // Not behind another thread's call: the message owes no answer, and the
    // queue's own lock keeps each send whole.
    const bool sent = m_ownChannel &&
                      sendWhilePeerLives([&](int ms) { return m_ownChannel->timedSendRequest(message, length, ms); });
    if (!sent)
    {
        m_broken = true;
        BF_WriteToConsole("Unable to send message on outgoing channel.");
        throw std::runtime_error("Unable to send message on outgoing channel.");
    }
}

void ProxyBase::postMessageBytes(const void* message, std::size_t length)
{
    if (m_broken)
        throw std::runtime_error("Coms are broken");
    if (m_ownChannel)
        guarded(m_broken, [&] { return m_ownChannel->timedSendRequest(message, length, 0); });
}

bool ProxyBase::receiveAnswer(unsigned char* slot, uint32_t number, int32_t awaited, int timeoutMs)
{
    // Waits of up to a minute are common; look at the peer every second so
    // that a dead one is noticed at once rather than at the end, and at the
    // cancel flag more often so that Cancel answers at once.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    auto nextPeerCheck = Clock::now() + std::chrono::milliseconds(PeerCheckIntervalMs);
    for (;;)
    {
        if (m_cancelled)
        {
            m_answers.gaveUp(number, awaited);
            throw CallCancelled();
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const int slice = int(left < 0 ? 0 : left > CancelCheckIntervalMs ? CancelCheckIntervalMs : left);
        std::size_t received = 0;
        if (guarded(m_broken, [&] {
                return m_ownChannel->timedReceiveResponse(slot, CallNumber::SlotSize, received, slice);
            }))
        {
            // Otherwise the late answer of a call that gave up.
            if (m_answers.answersCall(slot, number, awaited))
                return true;
            ++m_lateAnswers;
            continue;
        }
        const auto now = Clock::now();
        if (now >= nextPeerCheck || now >= deadline)
        {
            nextPeerCheck = now + std::chrono::milliseconds(PeerCheckIntervalMs);
            if (!isRemoteProcessRunning())
            {
                m_broken = true;
                throw std::runtime_error("The remote process is not running.");
            }
        }
        if (now >= deadline)
            return false;
    }
}

bool ProxyBase::sendWhilePeerLives(const std::function<bool(int ms)>& send)
{
    // A full queue is the peer's to empty: while it is, look at the peer
    // now and then, so that a dead one's queue fails the send at once
    // rather than after the whole wait.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(SendTimeoutMs);
    for (;;)
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        const int slice = int(left < 0 ? 0 : left > PeerCheckIntervalMs ? PeerCheckIntervalMs : left);
        if (guarded(m_broken, [&] { return send(slice); }))
            return true;
        if (slice == 0 || !isRemoteProcessRunning())
            return false;
    }
}

void ProxyBase::cancelWaitingCalls()
{
    m_cancelled = true;
}

void ProxyBase::resumeCalls()
{
    m_cancelled = false;
}

bool ProxyBase::exchange(const void* request, std::size_t requestLength, void* answer, std::size_t answerLength,
                         int32_t answerSelector, int timeoutMs, OnTimeOut onTimeOut, bool* sent)
{
    if (sent)
        *sent = false;
    if (m_broken)
        throw std::runtime_error("Coms are broken");
    if (m_cancelled)
        throw CallCancelled();
    // A call that gives up bounds its whole wait, that for another
    // thread's call too.
    using Clock = std::chrono::steady_clock;
    const auto started = Clock::now();
    if (onTimeOut != OnTimeOut::GiveUp)
        m_sendLock->lock();
    else if (!m_sendLock->tryLockFor(timeoutMs))
        return false;
    std::lock_guard<Mutex> lock(*m_sendLock, std::adopt_lock);
    if (onTimeOut == OnTimeOut::GiveUp)
    {
        const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started).count();
        timeoutMs = int(std::max<long long>(0, timeoutMs - waited));
    }
    if (++m_lastCallNumber == 0)
        m_lastCallNumber = 1;
    const uint32_t number = m_lastCallNumber;
    alignas(8) unsigned char slot[CallNumber::SlotSize] = {};
    std::memcpy(slot, request, requestLength);
    CallNumber::stamp(slot, number);
    const bool wentOut = m_ownChannel && sendWhilePeerLives([&](int ms) {
        return m_ownChannel->timedSendRequest(slot, sizeof(slot), ms);
    });
    if (!wentOut)
    {
        m_broken = true;
        throw std::runtime_error("Unable to post message on outgoing channel.");
    }
    if (sent)
        *sent = true;

    for (;;)
    {
        if (receiveAnswer(slot, number, answerSelector, timeoutMs))
            break;
        if (onTimeOut == OnTimeOut::GiveUp)
        {
            m_answers.gaveUp(number, answerSelector);
            return false;
        }
        if (onTimeOut == OnTimeOut::Break)
        {
            // A late answer of a peer that numbers none would be taken
            // for the next request's.
            m_broken = true;
            throw std::runtime_error("Unexpected selector received.");
        }
    }

    std::memcpy(answer, slot, answerLength);
    int32_t selector = 0;
    std::memcpy(&selector, slot, sizeof(selector));
    if (selector != answerSelector)
    {
        // Its own answer may still come, unnumbered from an older peer: it
        // must not be taken for a later call's.
        m_answers.gaveUp(number, answerSelector);
        throw std::runtime_error("Unexpected selector received.");
    }
    return true;
}
