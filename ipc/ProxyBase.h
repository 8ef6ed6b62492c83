#pragma once

#include "AnswerMatcher.h"
#include "CallNumber.h"
#include "PluginMessages.h"

#include <atomic>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>

class Mutex;
class ProxyChannel;

// Two-way request channel between the plug-in and its application. Each side
// owns a channel named after its own process id and opens the other side's:
// it sends requests and one-way messages on its own channel (answers come
// back on its response queue) and takes the peer's requests from the peer's
// channel, answering on the peer's response queue.
//
// Every request carries its call's number (CallNumber) and the answer sent
// while serving it carries the same, so that a call takes no answer owed to
// one that gave up. Answers without a number (an older peer) are told apart
// by their selector alone.
//
// Failures are std::runtime_error with fixed texts; the primitives' own
// exceptions pass through. A failed send or a lost peer marks the proxy
// broken for good.
class ProxyBase
{
public:
    using Handler = std::function<void(msgBase*)>;

    static constexpr int SendTimeoutMs = 10000;
    // How often a caller waiting for an answer, or for room in the peer's
    // queue, checks that the peer lives.
    static constexpr int PeerCheckIntervalMs = 250;

    virtual ~ProxyBase();
    ProxyBase(const ProxyBase&) = delete;
    ProxyBase& operator=(const ProxyBase&) = delete;

    // The running process's id.
    static int processId();
    // True for a peer id of 0; otherwise whether that process exists and is
    // not a zombie.
    bool isRemoteProcessRunning() const;
    static void SleepFor(int ms);

    // "bfipcreq" / "bfipcrsp" + channel name + pid in decimal.
    std::string requestQueueName(int pid) const;
    std::string responseQueueName(int pid) const;

    // Registers the handler for a selector, replacing an earlier one.
    void mapSelectorToFunction(int32_t selector, Handler handler);
    // Calls the handler of the message's selector. Throws
    // std::bad_function_call for an empty handler and std::runtime_error
    // ("Unknown selector in handleRequest.") for an unknown selector.
    void routeIncomingRequest(msgBase* message);
    // As above, for a request taken earlier (and kept) whose answer must
    // bear its number.
    void routeIncomingRequest(msgBase* message, uint32_t requestNumber);
    // From now on a request without a handler is answered "not supported"
    // (the selector answerOf gives, with NotSupportedResult) and a message
    // owed no answer (answerOf gives -1) is dropped, where
    // routeIncomingRequest would throw and end the peer's serving.
    void answerUnknownRequests(std::function<int32_t(int32_t)> answerOf);

    // Takes at most one request of the peer: first without waiting, then,
    // when ms > 0, with one wait of ms. Routes it and answers true; answers
    // false when none came.
    bool checkAndServeOneRequest(int ms);

    // Answers the peer on its response queue (10000 ms; failure:
    // "Unable to send response"), bearing the number of the request this
    // thread is serving.
    void sendResponse(const msgBase* message, std::size_t length);
    template <class T>
    void sendResponse(const T& message)
    {
        static_assert(sizeof(T) <= CallNumber::Offset, "the record runs into the call number");
        sendResponse(asMessageBase(message), sizeof(T));
    }
    // The answer to a request served earlier, bearing the number
    // servedRequestNumber() gave while it was served.
    template <class T>
    void sendResponse(const T& message, uint32_t requestNumber)
    {
        static_assert(sizeof(T) <= CallNumber::Offset, "the record runs into the call number");
        sendNumberedResponse(asMessageBase(message), sizeof(T), requestNumber);
    }
    // The number of the request this thread is serving; 0 when it serves
    // none or the request carries none.
    uint32_t servedRequestNumber() const;

    // One-way message on the own request queue, 10000 ms. It does not wait
    // for another thread's call to be answered: the peer takes it after the
    // request it serves.
    template <class T>
    void sendMessage(const T& message)
    {
        sendMessageBytes(&message, sizeof(T));
    }
    // Best effort: dropped when the queue stays full for one poll step.
    template <class T>
    void postMessage(const T& message)
    {
        postMessageBytes(&message, sizeof(T));
    }
    // Request on the own channel and its answer of type Resp. With retry,
    // waits again as long as each wait of timeoutMs times out and the peer
    // still runs; the peer is checked every PeerCheckIntervalMs while it waits
    // ("The remote process is not running." once it is gone). Without retry a
    // time-out fails and breaks the channel.
    template <class Req, class Resp>
    std::shared_ptr<Resp> callRemoteFunction(const Req& request, int timeoutMs, bool retry)
    {
        static_assert(sizeof(Req) <= CallNumber::Offset, "the record runs into the call number");
        auto answer = std::make_shared<Resp>();
        exchange(&request, sizeof(Req), answer.get(), sizeof(Resp), Resp::Selector, timeoutMs,
                 retry ? OnTimeOut::Retry : OnTimeOut::Break);
        return answer;
    }

    // As callRemoteFunction without retry, but a time-out gives up this call
    // alone: null comes back and the channel stays usable. The time-out
    // bounds the whole call, a wait for another thread's call included;
    // sent, when given, tells whether the request went out at all. Its answer, should
    // it come later, is dropped. From a peer that does not number answers,
    // a late answer of the selector another call awaits is taken as that
    // call's: a caller that may meet such a peer gives up no call whose
    // answer another of its calls could take.
    template <class Req, class Resp>
    std::shared_ptr<Resp> callRemoteFunctionOrGiveUp(const Req& request, int timeoutMs, bool* sent = nullptr)
    {
        static_assert(sizeof(Req) <= CallNumber::Offset, "the record runs into the call number");
        auto answer = std::make_shared<Resp>();
        if (!exchange(&request, sizeof(Req), answer.get(), sizeof(Resp), Resp::Selector, timeoutMs,
                      OnTimeOut::GiveUp, sent))
            return nullptr;
        return answer;
    }

    // As callRemoteFunction, for a numbering whose answer carries another
    // selector than Resp's.
    template <class Req, class Resp>
    std::shared_ptr<Resp> callRemoteFunctionAnswering(const Req& request, int32_t answerSelector, int timeoutMs,
                                                      bool retry)
    {
        static_assert(sizeof(Req) <= CallNumber::Offset, "the record runs into the call number");
        auto answer = std::make_shared<Resp>();
        exchange(&request, sizeof(Req), answer.get(), sizeof(Resp), answerSelector, timeoutMs,
                 retry ? OnTimeOut::Retry : OnTimeOut::Break);
        return answer;
    }

    // How many answers came for calls that had given up (and were
    // dropped). Safe from any thread.
    uint32_t lateAnswersDropped() const { return m_lateAnswers.load(); }

    bool isBroken() const { return m_broken.load(); }
    int peerProcessId() const { return m_peerProcessId; }
    const std::string& channelName() const { return m_channelName; }
    const std::shared_ptr<ProxyChannel>& ownChannel() const { return m_ownChannel; }
    const std::shared_ptr<ProxyChannel>& peerChannel() const { return m_peerChannel; }

    // Longest wait for a queue's named lock on both channels.
    void setLockTimeoutMs(int ms);

    // Safe from any thread. A call waiting for its answer gives up within
    // CancelCheckIntervalMs and throws CallCancelled, and so does every call
    // made until resumeCalls(). One-way messages and answers still go out.
    // The answers of the given-up calls, should they come, are dropped (as
    // callRemoteFunctionOrGiveUp says).
    void cancelWaitingCalls();
    void resumeCalls();
    bool callsCancelled() const { return m_cancelled.load(); }
    static constexpr int CancelCheckIntervalMs = 20;

protected:
    // send (a send that may wait the given milliseconds for room) tried for
    // up to SendTimeoutMs while the peer lives; false when it never went out.
    bool sendWhilePeerLives(const std::function<bool(int ms)>& send);

    // channelName must satisfy IPCNameRules::isValidChannelName
    // (std::runtime_error "Invalid channel name" otherwise).
    ProxyBase(const std::string& channelName, int peerProcessId);

    // Creates the own channel under the given id (normally processId()),
    // after removing what dead processes of this user left
    // (ChannelLeftovers).
    void createOwnChannel(int ownId);
    // Opens the peer's channel (fails when the peer has not created it).
    void openPeerChannel();
    // Uses an existing own channel again (re-attaching plug-in).
    void openOwnChannel(int ownId);
    void setPeerProcessId(int pid) { m_peerProcessId = pid; }
    void setBroken() { m_broken = true; }
    // The peer ended without removing what it made: the objects of its
    // channel go with this side, and whatever else nobody uses any more
    // goes now.
    void takeOverDeadPeersObjects();

private:
    void sendMessageBytes(const void* message, std::size_t length);
    void sendNumberedResponse(const msgBase* message, std::size_t length, uint32_t requestNumber);
    void postMessageBytes(const void* message, std::size_t length);
    enum class OnTimeOut
    {
        Break,  // the channel is broken for good
        Retry,  // wait again while the peer runs
        GiveUp, // this call answers false
    };
    bool receiveAnswer(unsigned char* slot, uint32_t number, int32_t awaited, int timeoutMs);
    // False only when a call that gives up timed out.
    bool exchange(const void* request, std::size_t requestLength, void* answer, std::size_t answerLength,
                  int32_t answerSelector, int timeoutMs, OnTimeOut onTimeOut, bool* sent = nullptr);

    int m_peerProcessId = 0;
    std::string m_channelName;
    std::shared_ptr<ProxyChannel> m_ownChannel;
    std::shared_ptr<ProxyChannel> m_peerChannel;
    std::map<int32_t, Handler> m_handlers;
    std::function<int32_t(int32_t)> m_unknownAnswer;
    // One call at a time, from its request to its answer: the answers of
    // every call come on the one response queue. One-way messages go out
    // beside a call.
    std::shared_ptr<Mutex> m_sendLock;
    std::atomic<bool> m_broken{false};
    int m_lockTimeoutMs = 0;
    std::atomic<bool> m_cancelled{false};
    std::atomic<uint32_t> m_lateAnswers{0};
    // Both under the send lock.
    uint32_t m_lastCallNumber = 0;
    AnswerMatcher m_answers;
};
