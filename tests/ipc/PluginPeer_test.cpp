// The application's side of the channel against a real plug-in process.

#include "PeerImage.h"
#include "PeerProcess.h"

#include "CallCancelled.h"
#include "ClientProxy.h"
#include "IPCGetSharedMemoryDir.h"
#include "IPCMemoryBuffer.h"
#include "IPCNameRules.h"
#include "InterProcessException.h"
#include "MessageText.h"
#include "PluginMessages.h"
#include "ProxyChannel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

using Clock = std::chrono::steady_clock;

// A channel name no other test (or test run) uses at the same time.
std::string uniqueChannel()
{
    // Separates the channels made within one run, while the process id separates runs. Process
    // 1234 gets "7123401" first and then "7123402".
    static int counter = 0;
    return "7" + std::to_string(::getpid()) + "0" + std::to_string(++counter);
}

// The application side as the tests drive it: a ClientProxy with the
// handlers that the exchange needs.
class ApplicationSide : public ClientProxy
{
public:
    // The handlers run when a message is served, so the flags change while serveUntil is looping.
    // They capture this, and the object must therefore stay where it is.
    ApplicationSide(const std::string& channel, int peerPid) : ClientProxy(channel, peerPid)
    {
        mapSelectorToFunction(selSendEnvironment, [this](msgBase* m) {
            // Stored as a copy, since the test looks at it long after the message was served.
            environment = messageAs<msgSendEnvironment>(m);
            haveEnvironment = true;
        });
        mapSelectorToFunction(selSendOneImage, [this](msgBase* m) { takeImage(messageAs<msgSendOneImage>(m)); });
        mapSelectorToFunction(selRenderAll, [this](msgBase*) { renderAllRequested = true; });
        mapSelectorToFunction(selQuit, [this](msgBase*) {
            quitReceived = true;
            setPeerQuit(true);
        });
        // Writes go out one-way through sendMessage, so their answers arrive here like any other
        // message instead of being returned by a call. A value other than 0 means that the peer
        // refused the tile.
        mapSelectorToFunction(selWriteOutputPixelsResponse, [this](msgBase* m) {
            writeInFlight = false;
            if (messageAs<msgWriteOutputPixelsResponse>(m).value != 0)
                writeRejected = true;
        });
    }

    // Serves requests until done() holds or timeoutMs pass.
    template <class Done>
    bool serveUntil(Done done, int timeoutMs = 5000)
    {
        // The limit is looked at between two requests, so the loop can overrun it by one 20 ms
        // wait and the time a handler takes. A condition that already holds serves nothing. An
        // exception from a handler leaves the loop and reaches the test.
        const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
        while (!done())
        {
            if (Clock::now() > deadline)
                return false;
            checkAndServeOneRequest(20);
        }
        return true;
    }

    // Keeps the record before it opens the profile buffer. If the name is refused, the exception
    // leaves profile empty, but image already holds the name that TearDown has to judge.
    void takeImage(const msgSendOneImage& message)
    {
        image = message;
        documentName = MessageText::readUtf16(message.documentName, sizeof(message.documentName));
        const std::string profileName = MessageText::readName(message.profileBufferName);
        // An empty name means that the image comes without a profile.
        if (!profileName.empty())
        {
            IPCMemoryBuffer buffer(false);
            buffer.setCurrentName(profileName);
            buffer.newBuffer();
            const auto* bytes = static_cast<const uint8_t*>(buffer.GetAddress());
            // Copied out because the buffer object ends with this block.
            profile.assign(bytes, bytes + buffer.GetSize());
        }
    }

    // Reads the host image tile by tile into pixels (RGBA, 8 bits).
    void readImage(int tileSize, int timeoutMs)
    {
        // The row length is that of a full tile even for the narrower tiles at the right edge.
        // With a tile size of 128 and four channels a row is 512 bytes and the buffer 65536.
        const int rowBytes = tileSize * PeerImage::Channels;
        // One buffer serves all the tiles, so the samples are copied out below before the next
        // request lets the peer overwrite them.
        IPCMemoryBuffer in("In", channelName(), int64_t(rowBytes) * tileSize, true);
        pixels.assign(size_t(PeerImage::Width) * PeerImage::Height * PeerImage::Channels, 0);
        bool first = true;
        for (int top = 0; top < PeerImage::Height; top += tileSize)
            for (int left = 0; left < PeerImage::Width; left += tileSize)
            {
                msgReadScaledInputPixels request;
                const int right = std::min(left + tileSize, PeerImage::Width);
                const int bottom = std::min(top + tileSize, PeerImage::Height);
                request.tile = WireRect::fromLTRB(left, top, right, bottom);
                // Set for the very first tile of the image and cleared for the rest.
                request.firstTile = first;
                request.rowBytes = rowBytes;
                request.bytesPerChannel = 1;
                request.totalChannels = PeerImage::Channels;
                request.layoutCode = PeerImage::LayoutCode;
                request.colorChannels = 3;
                request.hasAlpha = 1;
                MessageText::writeName(request.bufferName, in.currentName());
                first = false;
                auto answer =
                    callRemoteFunction<msgReadScaledInputPixels, msgReadScaledInputPixelsResponse>(request, timeoutMs,
                                                                                                   true);
                // A failed ASSERT leaves just this function, so callers check HasFatalFailure
                // afterwards.
                ASSERT_EQ(answer->value, 0);
                const auto* tile = static_cast<const uint8_t*>(in.GetAddress());
                for (int y = top; y < bottom; ++y)
                    for (int x = left; x < right; ++x)
                        for (int c = 0; c < PeerImage::Channels; ++c)
                            pixels[(size_t(y) * PeerImage::Width + x) * PeerImage::Channels + c] =
                                tile[size_t(y - top) * rowBytes + (x - left) * PeerImage::Channels + c];
                msgProgressAndAbort progress;
                // Thousandths of the image: the full rows above plus this band up to the tile's
                // right edge. For a 200 x 100 image in tiles of 128 that gives 640 and then 1000.
                // The product is formed in int, so the image must stay below about 2.1 million
                // pixels.
                progress.progress = (top * PeerImage::Width + right * (bottom - top)) * 1000 /
                                    (PeerImage::Width * PeerImage::Height);
                postMessage(progress);
            }
    }

    // Writes the inverted image in tiles through a buffer that starts too
    // small, so that it is created again on the first tile.
    void writeImage(int tileSize)
    {
        IPCMemoryBuffer out("OutData", channelName(), 64, true);
        for (int top = 0; top < PeerImage::Height; top += tileSize)
            for (int left = 0; left < PeerImage::Width; left += tileSize)
            {
                // The tiles share one buffer, so the next may be filled only after the peer has
                // answered the last one.
                ASSERT_TRUE(serveUntil([this] { return !writeInFlight; }));
                ASSERT_FALSE(writeRejected);
                const int right = std::min(left + tileSize, PeerImage::Width);
                const int bottom = std::min(top + tileSize, PeerImage::Height);
                const int rowBytes = tileSize * PeerImage::Channels;
                // The size asked for is the same for all tiles, edge tiles included, so the 64
                // bytes are outgrown once and the new buffer then lasts.
                const bool createdAgain = out.ResizeIfNeeded(int64_t(rowBytes) * tileSize);
                if (createdAgain)
                    ++buffersCreated;
                // Fetched after the resize, because an address taken before would belong to the
                // old buffer.
                auto* tile = static_cast<uint8_t*>(out.GetAddress());
                for (int y = top; y < bottom; ++y)
                    for (int x = left; x < right; ++x)
                        for (int c = 0; c < PeerImage::Channels; ++c)
                            tile[size_t(y - top) * rowBytes + (x - left) * PeerImage::Channels + c] =
                                uint8_t(255 - pixels[(size_t(y) * PeerImage::Width + x) * PeerImage::Channels + c]);
                msgWriteOutputPixels request;
                request.tile = WireRect::fromLTRB(left, top, right, bottom);
                request.rowBytes = rowBytes;
                request.bytesPerChannel = 1;
                request.totalChannels = PeerImage::Channels;
                request.layoutCode = PeerImage::LayoutCode;
                request.colorChannels = 3;
                request.hasAlpha = 1;
                // Tells the peer that a mapping it kept from an earlier tile no longer fits. The
                // name below is likewise read after the resize.
                request.bufferCreatedAgain = createdAgain;
                MessageText::writeName(request.bufferName, out.currentName());
                // Set before the message leaves; the handler of the answer clears it.
                writeInFlight = true;
                sendMessage(request);
            }
        // The last tile is still unanswered here, and out must not be destroyed before the peer
        // has read it.
        ASSERT_TRUE(serveUntil([this] { return !writeInFlight; }));
        ASSERT_FALSE(writeRejected);
    }

    msgSendEnvironment environment;
    bool haveEnvironment = false;
    msgSendOneImage image;
    std::u16string documentName;
    std::vector<uint8_t> profile;
    std::vector<uint8_t> pixels;
    bool renderAllRequested = false;
    bool quitReceived = false;
    // True from sending a tile until its answer is served; writeImage allows one at a time.
    bool writeInFlight = false;
    bool writeRejected = false;
    int buffersCreated = 0;
};

// Runs the peer program in a chosen mode and holds the application's end of the channel. Tests
// call start first, since app and peer are empty until then.
class PluginPeerTest : public ::testing::Test
{
protected:
    void start(const std::string& mode)
    {
        channel = uniqueChannel();
        // The peer goes first because the application side needs its process id. The peer is told
        // ours in turn, so both ends know whom they are talking to.
        peer = std::make_unique<PeerProcess>(
            std::vector<std::string>{mode, channel, std::to_string(ProxyBase::processId())});
        app = std::make_unique<ApplicationSide>(channel, peer->pid());
        // The first request has to arrive within 5 s. No handler is mapped for it above, so
        // ClientProxy deals with the ping itself.
        ASSERT_TRUE(app->checkAndServeOneRequest(5000)) << "no ping";
    }

    void TearDown() override
    {
        // A peer that died leaves its channel behind; remove it with ours.
        if (app && app->peerChannel())
            app->peerChannel()->setOwnership(true);
        // Copied out now, because the record goes away with app. start may have failed before app
        // was made, hence the check.
        const std::string profileName = app ? MessageText::readName(app->image.profileBufferName) : std::string();
        app.reset();
        peer.reset();
        // Only names that stay inside the shared folder; the hostile test's
        // name must never reach unlink.
        if (IPCNameRules::isValidObjectName(profileName))
            ::unlink((IPCGetSharedMemoryDir() + "/" + profileName).c_str());
    }

    std::string channel;
    std::unique_ptr<PeerProcess> peer;
    std::unique_ptr<ApplicationSide> app;
};

TEST_F(PluginPeerTest, PingIsAnsweredAndQuitArrives)
{
    start("ping");
    // The quit handler sets both its own flag and the proxy's peerQuit, which is checked next.
    EXPECT_TRUE(app->serveUntil([this] { return app->quitReceived; }));
    EXPECT_TRUE(app->peerQuit());
    EXPECT_EQ(peer->waitForExit(), 0);
}

TEST_F(PluginPeerTest, BufferNameOutsideTheSharedFolderIsRefused)
{
    start("hostile");
    try
    {
        // The condition never holds, so this call ends by the handler's exception or by the time
        // limit, and the latter reaches FAIL.
        app->serveUntil([] { return false; }, 5000);
        FAIL() << "the hostile name was accepted";
    }
    catch (const InterProcessException& e)
    {
        EXPECT_STREQ(e.what(), "IPC invalid shared memory name");
    }
    EXPECT_TRUE(app->profile.empty());
    EXPECT_FALSE(app->isBroken()) << "a failing handler does not break the channel";
    // The same channel is served further after the exception, and the peer's quit still gets
    // through.
    EXPECT_TRUE(app->serveUntil([this] { return app->quitReceived; }));
    EXPECT_EQ(peer->waitForExit(), 0);
}

TEST_F(PluginPeerTest, ImageTravelsInTilesAndTheResultComesBack)
{
    start("image");
    // The checks below read what earlier messages left behind, so the test waits for the request
    // to render, which the peer sends after the environment and the image.
    ASSERT_TRUE(app->serveUntil([this] { return app->renderAllRequested; }));
    ASSERT_TRUE(app->haveEnvironment);
    EXPECT_EQ(app->environment.outputOnNewLayerAvailable, 1);
    EXPECT_EQ(app->environment.backgroundColor[0], 10);
    EXPECT_EQ(app->environment.foregroundColor[0], 200);
    EXPECT_EQ(app->image.bytesPerChannel, 1);
    EXPECT_EQ(app->image.layerArea.right, PeerImage::Width);
    EXPECT_EQ(app->image.layerArea.bottom, PeerImage::Height);
    EXPECT_EQ(app->documentName, u"Peer document");
    ASSERT_EQ(app->profile.size(), size_t(PeerImage::ProfileSize));
    for (int i = 0; i < PeerImage::ProfileSize; ++i)
        ASSERT_EQ(app->profile[size_t(i)], PeerImage::profileByte(i)) << "profile byte " << i;

    // The pixels read here are also the source that writeImage inverts, so the reading has to come
    // first and be complete.
    app->readImage(128, 5000);
    ASSERT_FALSE(HasFatalFailure());
    for (int y = 0; y < PeerImage::Height; ++y)
        for (int x = 0; x < PeerImage::Width; ++x)
            for (int c = 0; c < PeerImage::Channels; ++c)
                ASSERT_EQ(app->pixels[(size_t(y) * PeerImage::Width + x) * PeerImage::Channels + c],
                          PeerImage::inputSample(x, y, c))
                    << "pixel " << x << "," << y << " channel " << c;

    app->writeImage(128);
    ASSERT_FALSE(HasFatalFailure());
    // One buffer of full tile size replaces the 64 bytes at the first tile and is kept for the
    // others.
    EXPECT_EQ(app->buffersCreated, 1);

    msgFinishedRenderingImage finished;
    finished.imageId = 1;
    finished.result = 0;
    // Ends the exchange: the peer then quits, and its exit code carries its own verdict on the
    // tiles it was sent.
    app->sendMessage(finished);
    EXPECT_TRUE(app->serveUntil([this] { return app->quitReceived; }));
    EXPECT_EQ(peer->waitForExit(), 0) << "the peer found something wrong";
    EXPECT_FALSE(app->isBroken());
}

TEST_F(PluginPeerTest, PeerDyingMidTransferBreaksTheChannel)
{
    start("die");
    ASSERT_TRUE(app->serveUntil([this] { return app->renderAllRequested; }));
    const auto begin = Clock::now();
    try
    {
        // The time limit is a minute but the failure must come within 5 s, so it has to come from
        // noticing the dead process and not from the limit running out.
        app->readImage(128, 60000);
        FAIL() << "the read did not fail";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "The remote process is not running.");
    }
    EXPECT_LT(Clock::now() - begin, std::chrono::seconds(5));
    EXPECT_TRUE(app->isBroken());
    // The exit code shows that the peer ended where its mode makes it end, rather than by some
    // other failure.
    EXPECT_EQ(peer->waitForExit(), 3);
    try
    {
        // Once broken, the channel refuses a send at once with its own message; postMessage below
        // has to throw too.
        app->sendMessage(msgOnCancel{});
        FAIL() << "a send on a broken channel went out";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ(e.what(), "Coms are broken in sendMessage.");
    }
    EXPECT_THROW(app->postMessage(msgProgressAndAbort{}), std::runtime_error);
}

TEST_F(PluginPeerTest, PeerDyingWithTheQueueLockBreaksTheChannel)
{
    start("dieholding");
    // The dead peer never gives the lock back. With half a second for each attempt to take it, the
    // failure still comes well within the 5 s allowed below.
    app->setLockTimeoutMs(500);
    ASSERT_TRUE(app->serveUntil([this] { return app->renderAllRequested; }));
    const auto begin = Clock::now();
    EXPECT_THROW(app->readImage(128, 60000), std::runtime_error);
    EXPECT_LT(Clock::now() - begin, std::chrono::seconds(5));
    EXPECT_TRUE(app->isBroken());
    EXPECT_EQ(peer->waitForExit(), 4);
}

} // namespace

TEST_F(PluginPeerTest, CancelEndsTheWaitForAPeerThatNeverAnswers)
{
    start("mute");
    // Declared before the future, whose destructor waits for the thread: the request it refers to
    // therefore outlives the call, even if an ASSERT ends the test early.
    msgReadScaledInputPixels request;
    request.tile = WireRect::fromLTRB(0, 0, 8, 8);
    // The call blocks, so it runs on a thread of its own and leaves this one free to cancel.
    // Exceptions are turned into text there, so that the test can tell a cancel from any other
    // failure.
    auto call = std::async(std::launch::async, [this, &request] {
        try
        {
            // Five minutes, waiting again while the peer lives.
            app->callRemoteFunction<msgReadScaledInputPixels, msgReadScaledInputPixelsResponse>(request, 300000,
                                                                                                 true);
            return std::string("answered");
        }
        catch (const CallCancelled& e)
        {
            return std::string(e.what());
        }
        catch (const std::exception& e)
        {
            return std::string("other error: ") + e.what();
        }
    });
    // Still waiting after 300 ms shows that the call is really held up, so that the cancel has
    // something to end.
    ASSERT_EQ(call.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout) << "the peer answered";

    const auto cancelledAt = Clock::now();
    app->cancelWaitingCalls();
    ASSERT_EQ(call.wait_for(std::chrono::seconds(2)), std::future_status::ready) << "Cancel did not end the wait";
    EXPECT_LT(Clock::now() - cancelledAt, std::chrono::milliseconds(500));
    EXPECT_EQ(call.get(), "The call was cancelled.");

    // Calls stay refused until resumed, without reaching the peer; one-way
    // messages still go out and the peer is still there.
    EXPECT_THROW((app->callRemoteFunction<msgPing, msgPingResponse>(msgPing{}, 300000, true)), CallCancelled);
    EXPECT_FALSE(app->isBroken());
    EXPECT_NO_THROW(app->sendMessage(msgProgressAndAbort{}));
    // With no time to wait, -1 means that the peer is still running: the cancel ended the call,
    // not the process.
    EXPECT_EQ(peer->waitForExit(0), -1);
}

// A cancelled call whose answer never comes, or comes only after the next
// call's: either way every later call gets its own answer.
class CancelledCallAnswer : public PluginPeerTest, public ::testing::WithParamInterface<const char*>
{
protected:
    // Asks for a small tile without naming a buffer. What counts is the value returned, by which
    // the tests tell which read the peer has answered.
    int32_t read(int timeoutMs, bool retry)
    {
        msgReadScaledInputPixels request;
        request.tile = WireRect::fromLTRB(0, 0, 8, 8);
        return app->callRemoteFunction<msgReadScaledInputPixels, msgReadScaledInputPixelsResponse>(
                      request, timeoutMs, retry)
            ->value;
    }
};

TEST_P(CancelledCallAnswer, TheCallsAfterItGetTheirOwnAnswers)
{
    start(GetParam());
    bool held = false;
    // The peer sends this message once it has taken the read. Cancelling earlier could hit the
    // call before its request was out, and there would be no answer to forget or delay.
    app->mapSelectorToFunction(selBringToFront, [&held](msgBase*) { held = true; });
    auto call = std::async(std::launch::async, [this] {
        try
        {
            return "answered " + std::to_string(read(300000, true));
        }
        catch (const CallCancelled& e)
        {
            return std::string(e.what());
        }
        catch (const std::exception& e)
        {
            return std::string("other error: ") + e.what();
        }
    });
    ASSERT_TRUE(app->serveUntil([&held] { return held; }, 10000)) << "the peer did not take the read";
    app->cancelWaitingCalls();
    ASSERT_EQ(call.wait_for(std::chrono::seconds(10)), std::future_status::ready) << "Cancel did not end the wait";
    EXPECT_EQ(call.get(), "The call was cancelled.");
    // Calls are refused until this, so it comes after the cancelled one has ended and before the
    // next read.
    app->resumeCalls();

    // Without retry, so that an answer wrongly dropped ends the call with an
    // error rather than a wait for ever.
    EXPECT_EQ(read(20000, false), 2);
    EXPECT_EQ(read(20000, false), 3);
    EXPECT_FALSE(app->isBroken());
}

// "forget" never answers the cancelled read; "late" answers it after the next one.
INSTANTIATE_TEST_SUITE_P(Peer, CancelledCallAnswer, ::testing::Values("forget", "late"));
