// Plays the plug-in side of the channel for the tests.
//
//   ipc_PluginPeer MODE CHANNEL APPLICATION_PID
//
// Creates its channel, prints "ready", pings the application and opens its
// channel. MODE:
//   channel    ends right after "ready", without a ping.
//   ping       sends msgQuit and ends.
//   image      sends the environment, an image (with a profile buffer) and
//              msgRenderAll, serves pixel reads, checks the written tiles,
//              counts progress messages, and after msgFinishedRenderingImage
//              sends msgQuit.
//   die        as image, but ends abruptly at the second pixel read.
//   dieholding as image, but at the second pixel read takes the lock of the
//              application's response queue and ends without releasing it.
//   hostile    sends an image whose profile buffer name leaves the shared
//              folder, then msgQuit.
//   mute       takes the application's pixel reads and never answers them
//              (and its progress messages), until it is killed.
//   forget     holds the first pixel read, never answering it, and sends
//              msgBringToFront to say so; answers every later read k with
//              the value k, until it is killed.
//   late       as forget, but answers the held read (value 1) just after
//              the second read's answer.
// Exit code 0 when everything the application sent was right.

#include "../support/PeerImage.h"

#include "IPCMemoryBuffer.h"
#include "InterProcessException.h"
#include "MessageText.h"
#include "NamedMutex.h"
#include "PeerGeometry.h"
#include "PluginHostRules.h"
#include "PluginMessages.h"
#include "ProxyBase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

class PeerProxy : public ProxyBase
{
public:
    PeerProxy(const std::string& channel, int applicationPid) : ProxyBase(channel, applicationPid)
    {
        createOwnChannel(processId());
    }
    void openApplicationChannel() { openPeerChannel(); }
};

enum Failure
{
    BadReadRequest = 10,
    BadWriteRequest = 11,
    WrongPixels = 12,
    MissingTiles = 13,
    NoProgress = 14,
    BadFinish = 15,
    Exception = 16,
    Usage = 17,
};

struct Peer
{
    std::string mode;
    std::string channel;
    int applicationPid = 0;
    std::unique_ptr<PeerProxy> proxy;
    std::unique_ptr<IPCMemoryBuffer> profile;
    IPCMemoryBuffer input{false};
    IPCMemoryBuffer output{false};
    int reads = 0;
    int progressMessages = 0;
    int64_t pixelsWritten = 0;
    int failure = 0;
    bool finished = false;

    void fail(int code)
    {
        if (!failure)
            failure = code;
    }

    // Checks what the application asks of a shared buffer before touching it.
    static bool tileFits(const WireRect& tile, int rowBytes, int bytesPerChannel, int channels,
                         const IPCMemoryBuffer& buffer)
    {
        if (tile.left < 0 || tile.top < 0 || tile.right > PeerImage::Width || tile.bottom > PeerImage::Height ||
            bytesPerChannel != 1 || channels != PeerImage::Channels)
            return false;
        return PeerGeometry::validTile(tile, rowBytes, channels, bytesPerChannel, buffer.GetSize());
    }

    static void openIfNeeded(IPCMemoryBuffer& buffer, const std::string& name, bool force)
    {
        if (force || name != buffer.currentName() || !buffer.GetAddress())
        {
            buffer.setCurrentName(name);
            buffer.newBuffer();
        }
    }

    void onReadInput(msgBase* message)
    {
        const auto request = messageAs<msgReadScaledInputPixels>(message);
        ++reads;
        if (reads == 2 && mode == "die")
            _exit(3);
        if (reads == 2 && mode == "dieholding")
        {
            NamedMutex lock(Open_Only, "bfipcrsp" + channel + std::to_string(applicationPid) + "_mutex");
            lock.lock();
            _exit(4);
        }
        openIfNeeded(input, MessageText::readName(request.bufferName), request.firstTile != 0);
        msgReadScaledInputPixelsResponse answer;
        if (!tileFits(request.tile, request.rowBytes, request.bytesPerChannel, request.totalChannels, input))
        {
            fail(BadReadRequest);
            answer.value = -1;
        }
        else
        {
            auto* pixels = static_cast<uint8_t*>(input.GetAddress());
            for (int y = request.tile.top; y < request.tile.bottom; ++y)
                for (int x = request.tile.left; x < request.tile.right; ++x)
                    for (int c = 0; c < PeerImage::Channels; ++c)
                        pixels[int64_t(y - request.tile.top) * request.rowBytes +
                               (x - request.tile.left) * PeerImage::Channels + c] = PeerImage::inputSample(x, y, c);
        }
        proxy->sendResponse(answer);
    }

    void onWriteOutput(msgBase* message)
    {
        const auto request = messageAs<msgWriteOutputPixels>(message);
        openIfNeeded(output, MessageText::readName(request.bufferName), request.bufferCreatedAgain != 0);
        msgWriteOutputPixelsResponse answer;
        if (!tileFits(request.tile, request.rowBytes, request.bytesPerChannel, request.totalChannels, output))
        {
            fail(BadWriteRequest);
            answer.value = -1;
        }
        else
        {
            const auto* pixels = static_cast<const uint8_t*>(output.GetAddress());
            for (int y = request.tile.top; y < request.tile.bottom; ++y)
                for (int x = request.tile.left; x < request.tile.right; ++x)
                    for (int c = 0; c < PeerImage::Channels; ++c)
                        if (pixels[int64_t(y - request.tile.top) * request.rowBytes +
                                   (x - request.tile.left) * PeerImage::Channels + c] !=
                            PeerImage::outputSample(x, y, c))
                        {
                            fail(WrongPixels);
                            answer.value = 1;
                        }
            pixelsWritten += request.tile.width() * request.tile.height();
        }
        proxy->sendMessage(answer);
    }

    void onFinished(msgBase* message)
    {
        const auto done = messageAs<msgFinishedRenderingImage>(message);
        if (done.imageId != 1 || PluginHostRules::hostResultForFinishedRendering(done.result) != 0)
            fail(BadFinish);
        finished = true;
    }

    void sendImage()
    {
        msgSendEnvironment environment;
        environment.outputOnNewLayerAvailable = 1;
        environment.backgroundColor[0] = 10;
        environment.foregroundColor[0] = 200;
        proxy->sendMessage(environment);

        profile = std::make_unique<IPCMemoryBuffer>("", std::to_string(ProxyBase::processId()),
                                                    PeerImage::ProfileSize, true);
        auto* bytes = static_cast<uint8_t*>(profile->GetAddress());
        for (int i = 0; i < PeerImage::ProfileSize; ++i)
            bytes[i] = PeerImage::profileByte(i);

        msgSendOneImage image;
        image.bytesPerChannel = 1;
        image.hasAlpha = 1;
        image.colorChannels = 3;
        image.layoutCode = PeerImage::LayoutCode;
        image.layerArea = WireRect::fromLTRB(0, 0, PeerImage::Width, PeerImage::Height);
        image.documentArea = image.layerArea;
        image.selectionBounds = image.layerArea;
        MessageText::writeUtf16(image.documentName, sizeof(image.documentName), u"Peer document");
        MessageText::writeName(image.profileBufferName, profile->currentName());
        proxy->sendMessage(image);
        proxy->sendMessage(msgRenderAll{});
    }

    int run()
    {
        proxy = std::make_unique<PeerProxy>(channel, applicationPid);
        std::printf("ready\n");
        std::fflush(stdout);
        if (mode == "channel")
            return 0;

        proxy->callRemoteFunction<msgPing, msgPingResponse>(msgPing{}, 1000, true);
        proxy->openApplicationChannel();
        // As the real plug-in: what it does not serve is refused, not fatal.
        proxy->answerUnknownRequests(answerSelectorOf);
        if (mode == "ping")
        {
            proxy->sendMessage(msgQuit{});
            return 0;
        }
        if (mode == "hostile")
        {
            msgSendOneImage image;
            image.bytesPerChannel = 1;
            image.colorChannels = 3;
            image.layerArea = WireRect::fromLTRB(0, 0, 10, 10);
            MessageText::writeName(image.profileBufferName, "../lv_ipc_test_no_such_file");
            proxy->sendMessage(image);
            proxy->sendMessage(msgQuit{});
            return 0;
        }

        if (mode == "forget" || mode == "late")
        {
            uint32_t held = 0;
            proxy->mapSelectorToFunction(selReadScaledInputPixels, [this, &held](msgBase*) {
                msgReadScaledInputPixelsResponse answer;
                answer.value = ++reads;
                if (reads == 1)
                {
                    held = proxy->servedRequestNumber();
                    proxy->sendMessage(msgBringToFront{});
                    return;
                }
                proxy->sendResponse(answer);
                if (reads == 2 && mode == "late")
                {
                    answer.value = 1;
                    proxy->sendResponse(answer, held);
                }
            });
            for (;;)
                proxy->checkAndServeOneRequest(50);
        }
        if (mode == "mute")
        {
            proxy->mapSelectorToFunction(selReadScaledInputPixels, [](msgBase*) {});
            proxy->mapSelectorToFunction(selProgressAndAbort, [](msgBase*) {});
            for (;;)
                proxy->checkAndServeOneRequest(50);
        }
        proxy->mapSelectorToFunction(selReadScaledInputPixels, [this](msgBase* m) { onReadInput(m); });
        proxy->mapSelectorToFunction(selWriteOutputPixels, [this](msgBase* m) { onWriteOutput(m); });
        proxy->mapSelectorToFunction(selProgressAndAbort, [this](msgBase*) { ++progressMessages; });
        proxy->mapSelectorToFunction(selFinishedRenderingImage, [this](msgBase* m) { onFinished(m); });
        sendImage();
        while (!finished)
            proxy->checkAndServeOneRequest(50);

        if (pixelsWritten != int64_t(PeerImage::Width) * PeerImage::Height)
            fail(MissingTiles);
        if (progressMessages == 0)
            fail(NoProgress);
        proxy->sendMessage(msgQuit{});
        return failure;
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Whatever happens, the peer does not outlive a test.
    alarm(30);
    if (argc != 4)
        return Usage;
    Peer peer;
    peer.mode = argv[1];
    peer.channel = argv[2];
    peer.applicationPid = std::atoi(argv[3]);
    try
    {
        return peer.run();
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "PluginPeer: %s\n", e.what());
        return Exception;
    }
}
