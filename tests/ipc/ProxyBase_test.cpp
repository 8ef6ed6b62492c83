// The proxies within one process: two sides, one of them on a thread.

#include "TestNames.h"

#include "CallCancelled.h"
#include "CallNumber.h"
#include "ClientProxy.h"
#include "IPCGetSharedMemoryDir.h"
#include "ProxyBase.h"
#include "ProxyChannel.h"
#include "ProxyQueue.h"
#include "SystemLog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace
{

// A side whose channel id is chosen by the test, so that two sides can live
// in one process.
class TestSide : public ProxyBase
{
public:
    TestSide(const std::string& channel, int ownId, int peerId, bool createChannel = true)
        : ProxyBase(channel, peerId)
    {
        if (createChannel)
            createOwnChannel(ownId);
        else
            openOwnChannel(ownId);
    }
    void openPeer() { openPeerChannel(); }
    void forgetPeer() { setPeerProcessId(0); }
};

std::string channelFor(const std::string& prefix)
{
    return uniqueTestName(prefix);
}

std::string errorOf(const std::function<void()>& f)
{
    try
    {
        f();
    }
    catch (const std::exception& e)
    {
        return e.what();
    }
    return "no error";
}

class ProxyPairTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // "Application" id 1 watches this process as its peer; the
        // "plug-in" side uses this process's id and watches init.
        channel = channelFor("p");
        plugin = std::make_unique<TestSide>(channel, ::getpid(), 1);
        app = std::make_unique<TestSide>(channel, 1, ::getpid());
        app->openPeer();
        plugin->openPeer();
    }

    // The application side serves one request of the plug-in on a thread
    // while the plug-in side waits for the answer.
    void serveOnThread()
    {
        server = std::thread([this] { served = app->checkAndServeOneRequest(5000); });
    }
    // The application answers the k-th msgGetParameters with the value k.
    void answerGetParametersInTurn()
    {
        app->mapSelectorToFunction(selGetParameters, [this](msgBase*) {
            msgGetParametersResponse answer;
            answer.value = ++parametersAsked;
            app->sendResponse(answer);
        });
    }
    // A call on another thread that holds the channel until endLongCall
    // (on its own it would end in 10 s); its request has arrived.
    void startLongCall()
    {
        longCall = std::thread([this] {
            EXPECT_ANY_THROW((plugin->callRemoteFunction<msgGetParameters, msgGetParametersResponse>(
                msgGetParameters{}, 10000, false)));
            longCallEnded = true;
        });
        alignas(8) unsigned char slot[CallNumber::SlotSize] = {};
        std::size_t received = 0;
        ASSERT_TRUE(app->peerChannel()->timedReceiveRequest(slot, sizeof(slot), received, 5000));
    }
    void endLongCall()
    {
        plugin->cancelWaitingCalls();
        longCall.join();
    }
    void TearDown() override
    {
        if (server.joinable())
            server.join();
        if (longCall.joinable())
            endLongCall();
    }

    std::string channel;
    std::unique_ptr<TestSide> plugin;
    std::unique_ptr<TestSide> app;
    std::thread server;
    std::thread longCall;
    std::atomic<bool> longCallEnded{false};
    bool served = false;
    int parametersAsked = 0;
};

TEST_F(ProxyPairTest, AnswerWithTheNextSelectorIsAccepted)
{
    app->mapSelectorToFunction(selGetParameters, [this](msgBase*) {
        msgGetParametersResponse answer;
        answer.value = 42;
        app->sendResponse(answer);
    });
    serveOnThread();
    auto answer = plugin->callRemoteFunction<msgGetParameters, msgGetParametersResponse>(msgGetParameters{}, 5000, true);
    server.join();
    EXPECT_TRUE(served);
    EXPECT_EQ(answer->enSelector, 13);
    EXPECT_EQ(answer->value, 42);
}

TEST_F(ProxyPairTest, WrongAnswerSelectorFailsButLeavesTheChannelUsable)
{
    bool wrong = true;
    app->mapSelectorToFunction(selGetParameters, [&](msgBase*) {
        if (wrong)
            app->sendResponse(msgSetParametersResponse{});
        else
            app->sendResponse(msgGetParametersResponse{});
    });
    serveOnThread();
    EXPECT_EQ(errorOf([&] {
                  plugin->callRemoteFunction<msgGetParameters, msgGetParametersResponse>(msgGetParameters{}, 5000,
                                                                                         true);
              }),
              "Unexpected selector received.");
    server.join();
    EXPECT_FALSE(plugin->isBroken());

    wrong = false;
    serveOnThread();
    EXPECT_NO_THROW((plugin->callRemoteFunction<msgGetParameters, msgGetParametersResponse>(msgGetParameters{}, 5000,
                                                                                            true)));
}

TEST_F(ProxyPairTest, UnansweredRequestWithoutRetryBreaksTheChannel)
{
    // Its answer, if it ever came, would be taken for the next request's.
    EXPECT_EQ(errorOf([&] {
                  plugin->callRemoteFunction<msgGetParameters, msgGetParametersResponse>(msgGetParameters{}, 20,
                                                                                         false);
              }),
              "Unexpected selector received.");
    EXPECT_TRUE(plugin->isBroken());
    EXPECT_EQ(errorOf([&] {
                  plugin->callRemoteFunction<msgPing, msgPingResponse>(msgPing{}, 20, false);
              }),
              "Coms are broken");
}

// A call that gives up on time-out leaves the channel good; its answer,
// coming late, is taken for no other call's.
TEST_F(ProxyPairTest, AGivenUpCallKeepsTheChannelAndItsLateAnswerIsDropped)
{
    bool sent = false;
    EXPECT_EQ((plugin->callRemoteFunctionOrGiveUp<msgGetParameters, msgGetParametersResponse>(msgGetParameters{}, 20,
                                                                                              &sent)),
              nullptr);
    EXPECT_TRUE(sent);
    EXPECT_FALSE(plugin->isBroken());

    // The host answers the given-up request now, then a ping.
    app->mapSelectorToFunction(selGetParameters, [&](msgBase*) { app->sendResponse(msgGetParametersResponse{}); });
    app->mapSelectorToFunction(selPing, [&](msgBase*) { app->sendResponse(msgPingResponse{}); });
    ASSERT_TRUE(app->checkAndServeOneRequest(1000));
    serveOnThread();
    EXPECT_NO_THROW((plugin->callRemoteFunction<msgPing, msgPingResponse>(msgPing{}, 5000, false)));
    server.join();
    EXPECT_FALSE(plugin->isBroken());
    EXPECT_EQ(plugin->lateAnswersDropped(), 1u);
}

// Even by the next call of its kind.
TEST_F(ProxyPairTest, AGivenUpCallsLateAnswerIsNotTakenByTheNextCallOfItsKind)
{
    answerGetParametersInTurn();
    EXPECT_EQ((plugin->callRemoteFunctionOrGiveUp<msgGetParameters, msgGetParametersResponse>(msgGetParameters{}, 20)),
              nullptr);
    ASSERT_TRUE(app->checkAndServeOneRequest(1000));
    serveOnThread();
    auto answer = plugin->callRemoteFunctionOrGiveUp<msgGetParameters, msgGetParametersResponse>(msgGetParameters{},
                                                                                                 10000);
    server.join();
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->value, 2);
}

// A peer built before answers were numbered answers without a number: the
// late answer is still dropped while a call of another kind waits.
TEST_F(ProxyPairTest, AnUnnumberedLateAnswerIsDroppedByItsSelector)
{
    EXPECT_EQ((plugin->callRemoteFunctionOrGiveUp<msgGetParameters, msgGetParametersResponse>(msgGetParameters{}, 20)),
              nullptr);
    const msgGetParametersResponse late;
    const msgPingResponse pong;
    ASSERT_TRUE(app->peerChannel()->timedSendResponse(&late, sizeof(late), 1000));
    ASSERT_TRUE(app->peerChannel()->timedSendResponse(&pong, sizeof(pong), 1000));
    EXPECT_NO_THROW((plugin->callRemoteFunction<msgPing, msgPingResponse>(msgPing{}, 10000, false)));
    EXPECT_FALSE(plugin->isBroken());
}

// A call that gives up waits no longer than its time-out, also while
// another thread's call holds the channel.
TEST_F(ProxyPairTest, ACallThatGivesUpDoesNotWaitForAnotherThreadsCall)
{
    ASSERT_NO_FATAL_FAILURE(startLongCall());
    bool sent = true;
    EXPECT_EQ((plugin->callRemoteFunctionOrGiveUp<msgPing, msgPingResponse>(msgPing{}, 100, &sent)), nullptr);
    EXPECT_FALSE(longCallEnded);
    EXPECT_FALSE(sent);
    endLongCall();
}

// A one-way message goes out while another thread's call still waits for
// its answer, and the peer takes it after that call's request.
TEST_F(ProxyPairTest, AOneWayMessageDoesNotWaitForAnotherThreadsCall)
{
    ASSERT_NO_FATAL_FAILURE(startLongCall());
    plugin->sendMessage(msgOnOK{});
    EXPECT_FALSE(longCallEnded);
    alignas(8) unsigned char slot[CallNumber::SlotSize] = {};
    std::size_t received = 0;
    ASSERT_TRUE(app->peerChannel()->timedReceiveRequest(slot, sizeof(slot), received, 5000));
    EXPECT_EQ(reinterpret_cast<msgBase const*>(slot)->enSelector, selOnOK);
    endLongCall();
    EXPECT_FALSE(plugin->isBroken());
}

// An older peer's wrong answer fails the call; the right one, coming after
// it, is then owed to no waiting call and is dropped.
TEST_F(ProxyPairTest, TheAnswerOwedToACallThatGotAWrongOneIsNotTakenForTheNextCall)
{
    const msgSetParametersResponse wrong;
    const msgGetParametersResponse late;
    const msgPingResponse pong;
    ASSERT_TRUE(app->peerChannel()->timedSendResponse(&wrong, sizeof(wrong), 1000));
    EXPECT_EQ(errorOf([&] {
                  plugin->callRemoteFunction<msgGetParameters, msgGetParametersResponse>(msgGetParameters{}, 5000,
                                                                                         false);
              }),
              "Unexpected selector received.");
    ASSERT_TRUE(app->peerChannel()->timedSendResponse(&late, sizeof(late), 1000));
    ASSERT_TRUE(app->peerChannel()->timedSendResponse(&pong, sizeof(pong), 1000));
    EXPECT_EQ(errorOf([&] { plugin->callRemoteFunction<msgPing, msgPingResponse>(msgPing{}, 5000, false); }),
              "no error");
    EXPECT_FALSE(plugin->isBroken());
}

// An answer bears the number of the request being served: after a request
// served inside another's handler, the outer answer bears the outer number
// again; a request kept and routed later bears the number given with it.
TEST_F(ProxyPairTest, AnAnswerBearsTheNumberOfTheRequestItAnswers)
{
    auto sendNumbered = [&](const auto& request, uint32_t number) {
        alignas(8) unsigned char slot[CallNumber::SlotSize] = {};
        std::memcpy(slot, &request, sizeof(request));
        CallNumber::stamp(slot, number);
        return plugin->ownChannel()->timedSendRequest(slot, sizeof(slot), 1000);
    };
    auto answeredNumber = [&](int32_t selector) {
        alignas(8) unsigned char slot[CallNumber::SlotSize] = {};
        std::size_t received = 0;
        if (!plugin->ownChannel()->timedReceiveResponse(slot, sizeof(slot), received, 1000))
            return uint32_t(0);
        EXPECT_EQ(reinterpret_cast<msgBase*>(slot)->enSelector, selector);
        return CallNumber::read(slot);
    };
    app->mapSelectorToFunction(selPing, [&](msgBase*) { app->sendResponse(msgPingResponse{}); });
    app->mapSelectorToFunction(selGetParameters, [&](msgBase*) {
        EXPECT_TRUE(app->checkAndServeOneRequest(1000));
        app->sendResponse(msgGetParametersResponse{});
    });
    ASSERT_TRUE(sendNumbered(msgGetParameters{}, 7));
    ASSERT_TRUE(sendNumbered(msgPing{}, 9));
    ASSERT_TRUE(app->checkAndServeOneRequest(1000));
    EXPECT_EQ(answeredNumber(selPingResponse), 9u);
    EXPECT_EQ(answeredNumber(selGetParametersResponse), 7u);

    msgBase kept{selPing};
    app->routeIncomingRequest(&kept, 31);
    EXPECT_EQ(answeredNumber(selPingResponse), 31u);
    EXPECT_EQ(app->servedRequestNumber(), 0u);
}

TEST_F(ProxyPairTest, TheLateAnswerOfACancelledCallIsNotTakenForTheNextOnes)
{
    answerGetParametersInTurn();
    std::thread caller([&] {
        EXPECT_THROW((plugin->callRemoteFunction<msgGetParameters, msgGetParametersResponse>(msgGetParameters{},
                                                                                              60000, true)),
                     CallCancelled);
    });
    ProxyBase::SleepFor(100);
    plugin->cancelWaitingCalls();
    caller.join();
    EXPECT_FALSE(plugin->isBroken());

    // The given-up request is answered after all (1); the next call must get
    // its own answer (2).
    ASSERT_TRUE(app->checkAndServeOneRequest(1000));
    plugin->resumeCalls();
    serveOnThread();
    auto answer =
        plugin->callRemoteFunction<msgGetParameters, msgGetParametersResponse>(msgGetParameters{}, 5000, true);
    server.join();
    EXPECT_EQ(answer->value, 2);
}

TEST_F(ProxyPairTest, UnknownAndEmptyHandlers)
{
    msgBase unknown{99};
    EXPECT_EQ(errorOf([&] { app->routeIncomingRequest(&unknown); }), "Unknown selector in handleRequest.");
    app->mapSelectorToFunction(selShowUI, ProxyBase::Handler());
    msgBase show{selShowUI};
    EXPECT_THROW(app->routeIncomingRequest(&show), std::bad_function_call);
    EXPECT_EQ(errorOf([&] { app->routeIncomingRequest(&show); }), "call to empty boost::function");

    int calls = 0;
    app->mapSelectorToFunction(selShowUI, [&](msgBase*) { ++calls; });
    app->mapSelectorToFunction(selShowUI, [&](msgBase*) { calls += 10; });
    app->routeIncomingRequest(&show);
    EXPECT_EQ(calls, 10) << "a later handler replaces the earlier";
}

// A side that answers what it does not serve: a request gets "not
// supported", a one-way message nothing (the next call still gets its own
// answer), and neither side breaks.
TEST_F(ProxyPairTest, AnUnservedRequestIsAnsweredNotSupported)
{
    plugin->answerUnknownRequests(answerSelectorOf);
    int served = 0;
    std::thread host([&] {
        for (int i = 0; i < 3; ++i)
            served += plugin->checkAndServeOneRequest(5000) ? 1 : 0;
    });
    using Answer = msgSelectorAndValue<selColorCorrectResponse>;
    msgColorCorrect request;
    request.enSelector = selColorCorrect;
    auto first = app->callRemoteFunction<msgColorCorrect, Answer>(request, 5000, false);
    app->sendMessage(msgOnOK{});
    auto second = app->callRemoteFunction<msgColorCorrect, Answer>(request, 5000, false);
    host.join();
    EXPECT_EQ(served, 3);
    EXPECT_EQ(first->enSelector, selColorCorrectResponse);
    EXPECT_EQ(first->value, NotSupportedResult);
    EXPECT_EQ(second->value, NotSupportedResult);
    EXPECT_FALSE(app->isBroken());
    EXPECT_FALSE(plugin->isBroken());
}

TEST_F(ProxyPairTest, PostIntoAFullQueueIsDropped)
{
    for (int i = 0; i < 10; ++i)
    {
        msgProgressAndAbort progress;
        progress.progress = i;
        plugin->postMessage(progress);
    }
    EXPECT_NO_THROW(plugin->postMessage(msgProgressAndAbort{}));
    EXPECT_FALSE(plugin->isBroken());

    std::vector<int32_t> seen;
    app->mapSelectorToFunction(selProgressAndAbort,
                               [&](msgBase* m) { seen.push_back(messageAs<msgProgressAndAbort>(m).progress); });
    while (app->checkAndServeOneRequest(0))
    {
    }
    ASSERT_EQ(seen.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(seen[size_t(i)], i);
}

TEST_F(ProxyPairTest, HandedOverChannelIsRemovedByItsNewOwner)
{
    const std::string requestFile = IPCGetSharedMemoryDir() + "/" + plugin->requestQueueName(::getpid());
    plugin->ownChannel()->setOwnership(false);
    plugin.reset();
    EXPECT_EQ(::access(requestFile.c_str(), F_OK), 0) << "the detached plug-in left its channel";
    app->peerChannel()->setOwnership(true);
    app.reset();
    EXPECT_NE(::access(requestFile.c_str(), F_OK), 0);
}

TEST_F(ProxyPairTest, DetachedSideReattachesToItsOwnChannel)
{
    plugin->ownChannel()->setOwnership(false);
    plugin->postMessage(msgDetaching{});
    plugin.reset();
    app->peerChannel()->setOwnership(true);
    int detachings = 0;
    app->mapSelectorToFunction(selDetaching, [&](msgBase*) { ++detachings; });
    EXPECT_TRUE(app->checkAndServeOneRequest(0));
    EXPECT_EQ(detachings, 1);

    // A later filter call of the same host process: same names, not created.
    plugin = std::make_unique<TestSide>(channel, ::getpid(), 1, false);
    plugin->openPeer();
    app->mapSelectorToFunction(selPing, [this](msgBase*) { app->sendResponse(msgPingResponse{}); });
    serveOnThread();
    EXPECT_NO_THROW((plugin->callRemoteFunction<msgPing, msgPingResponse>(msgPing{}, 5000, true)));
    server.join();
    EXPECT_TRUE(served);
}

TEST(ProxyBaseTest, QueueNamesCarryChannelAndProcessId)
{
    TestSide side(channelFor("n"), 5, 0);
    EXPECT_EQ(side.requestQueueName(4711), "bfipcreq" + side.channelName() + "4711");
    EXPECT_EQ(side.responseQueueName(4711), "bfipcrsp" + side.channelName() + "4711");
}

TEST(ProxyBaseTest, PeerLiveness)
{
    TestSide side(channelFor("l"), 6, 0);
    EXPECT_TRUE(side.isRemoteProcessRunning()) << "peer id 0 counts as running";

    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    TestSide watcher(channelFor("l"), 7, child);
    // An ended child that was not reaped yet is a zombie: not running.
    for (int i = 0; i < 500 && watcher.isRemoteProcessRunning(); ++i)
        ProxyBase::SleepFor(10);
    EXPECT_FALSE(watcher.isRemoteProcessRunning());
    ::waitpid(child, nullptr, 0);
    EXPECT_FALSE(watcher.isRemoteProcessRunning());
}

TEST(ClientProxyTest, MissingOrInvalidPeerChannelFails)
{
    EXPECT_THROW(ClientProxy(channelFor("c"), 999999), std::runtime_error) << "no such channel";
    EXPECT_THROW(ClientProxy("../x", 4242), std::runtime_error);
    EXPECT_THROW(ClientProxy("", 4242), std::runtime_error);
    EXPECT_THROW(ClientProxy("123", 0), std::runtime_error);
    EXPECT_THROW(ClientProxy("123", -5), std::runtime_error);
}

} // namespace

// A one-way message that cannot go out (the peer takes nothing and its
// queue is full) breaks the channel, says so in the console log and fails
// with the same words.
TEST_F(ProxyPairTest, AMessageThatCannotGoOutIsLoggedAndBreaksTheChannel)
{
    for (int i = 0; i < ProxyQueue::Capacity; ++i)
        app->postMessage(msgOnOK{});
    std::vector<std::string> entries;
    SystemLog::Sink const previous =
        SystemLog::SetSink([&entries](const std::string& entry) { entries.push_back(entry); });
    std::string const error = errorOf([this] { app->sendMessage(msgOnCancel{}); });
    SystemLog::SetSink(previous);
    EXPECT_EQ(error, "Unable to send message on outgoing channel.");
    EXPECT_TRUE(app->isBroken());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_NE(entries[0].find("Unable to send message on outgoing channel."), std::string::npos) << entries[0];
}

// A message into a full queue whose peer is gone fails as soon as the peer
// is looked at, not after the whole wait for room in it.
TEST(ProxyBaseTest, ASendIntoAGonePeersFullQueueFailsAtOnce)
{
    pid_t const child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    TestSide side(channelFor("g"), ::getpid(), int(child));
    for (int i = 0; i < ProxyQueue::Capacity; ++i)
        side.postMessage(msgOnOK{});
    auto const start = std::chrono::steady_clock::now();
    std::string const error = errorOf([&side] { side.sendMessage(msgOnCancel{}); });
    auto const waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(error, "Unable to send message on outgoing channel.");
    EXPECT_TRUE(side.isBroken());
    EXPECT_LT(waited, 2 * ProxyBase::PeerCheckIntervalMs + 500);
}
