// Plays the host filter plug-in against a RemoteHostAdapter in the test
// process (its parent): creates the plug-in's channel, prints "ready", pings,
// describes a host image and serves the application's pixel requests from a
// known pattern. It checks every written tile against the same pattern.
//
//   GenFilterApp_RemotePeer CHANNEL [key=value ...]
//
//   area=l,t,r,b   layer area (default 0,0,1200,700); doc=, sel= likewise
//   bpc=N          bytes per channel (1); channels=N (3); alpha=0|1 (0)
//   mask=0|1       the plug-in has a mask (0); maskanswer=none|pixels
//   readresult=N   host result for the first input tile (0)
//   renderall=0|1  ask to render everything after the image (1)
//   dieatread=N    end abruptly on the N-th input tile request (0 = never)
//   dieatwrite=N   end abruptly on the N-th output tile, unacknowledged
//   rejectwrite=N  answer the N-th output tile with a host error
//   waitfor=finished|cancel|progress:N   what ends the session (finished)
//   detach=N       after the image, detach for N seconds and stay silent
//   reattach=l,t,r,b  after the image, re-attach with this layer area
//   params=1       read the parameter text, then set it again with padding
//   showui=1       ask for the user interface after the image
//   showuiatwrite=1  ask for the user interface before acknowledging the
//                  first output tile (the writing thread is waiting then)
//   paramname=X    buffer name used in the parameter requests (own buffer)
//   paramtext=X    text sent back in place of the one read
//   profile=N      hand over an N-byte colour profile (bytes 0, 1, 2, ...)
//   profilename=X  name the profile buffer X without making one
//
// Every event is printed as one line as it happens: "read i first",
// "write i created name", "mismatch i", "finished id result", "progress n",
// "cancel", "mask i"; at the end "done". Exit code 0, 2 on a time-out.

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "IPCMemoryBuffer.h"
#include "MessageText.h"
#include "PluginMessages.h"
#include "ProxyBase.h"
#include "ProxyChannel.h"

namespace {

struct Options
{
    int area[4] = {0, 0, 1200, 700};
    int doc[4] = {0, 0, 1200, 700};
    int sel[4] = {0, 0, 1200, 700};
    bool docSet = false;
    bool selSet = false;
    int bpc = 1;
    int channels = 3;
    int alpha = 0;
    int mask = 0;
    std::string maskAnswer = "pixels";
    int readResult = 0;
    int renderAll = 1;
    int dieAtRead = 0;
    int dieAtWrite = 0;
    int rejectWrite = 0;
    std::string waitFor = "finished";
    int detach = -1;
    int reattach[4] = {0, 0, 0, 0};
    bool reattachSet = false;
    int params = 0;
    int showUI = 0;
    int showUIAtWrite = 0;
    std::string paramName;
    std::string paramText;
    bool paramTextSet = false;
    int profile = 0;
    std::string profileName;
};

void parseRect(const std::string& text, int* out)
{
    std::istringstream in(text);
    char comma;
    in >> out[0] >> comma >> out[1] >> comma >> out[2] >> comma >> out[3];
}

Options parse(int argc, char** argv)
{
    Options o;
    std::map<std::string, std::string> kv;
    for (int i = 2; i < argc; ++i) {
        std::string const arg = argv[i];
        auto const eq = arg.find('=');
        if (eq != std::string::npos)
            kv[arg.substr(0, eq)] = arg.substr(eq + 1);
    }
    auto number = [&](const char* key, int& value) {
        if (kv.count(key))
            value = std::atoi(kv[key].c_str());
    };
    if (kv.count("area"))
        parseRect(kv["area"], o.area);
    if (kv.count("doc")) {
        parseRect(kv["doc"], o.doc);
        o.docSet = true;
    }
    if (kv.count("sel")) {
        parseRect(kv["sel"], o.sel);
        o.selSet = true;
    }
    if (!o.docSet)
        std::memcpy(o.doc, o.area, sizeof(o.doc));
    if (!o.selSet)
        std::memcpy(o.sel, o.area, sizeof(o.sel));
    number("bpc", o.bpc);
    number("channels", o.channels);
    number("alpha", o.alpha);
    number("mask", o.mask);
    number("readresult", o.readResult);
    number("renderall", o.renderAll);
    number("dieatread", o.dieAtRead);
    number("dieatwrite", o.dieAtWrite);
    number("rejectwrite", o.rejectWrite);
    number("detach", o.detach);
    number("params", o.params);
    number("showui", o.showUI);
    number("showuiatwrite", o.showUIAtWrite);
    if (kv.count("reattach")) {
        parseRect(kv["reattach"], o.reattach);
        o.reattachSet = true;
    }
    number("profile", o.profile);
    if (kv.count("profilename"))
        o.profileName = kv["profilename"];
    if (kv.count("paramtext")) {
        o.paramText = kv["paramtext"];
        o.paramTextSet = true;
    }
    if (kv.count("paramname"))
        o.paramName = kv["paramname"];
    if (kv.count("maskanswer"))
        o.maskAnswer = kv["maskanswer"];
    if (kv.count("waitfor"))
        o.waitFor = kv["waitfor"];
    return o;
}

// The host's pixels: a pattern that differs between neighbouring pixels,
// rows and channels.
unsigned patternValue(int x, int y, int c, int bpc)
{
    unsigned const v = unsigned(x * 7 + y * 13 + c * 31);
    return bpc == 1 ? (v & 0xFF) : (v % 32769);
}

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

class Peer : public ProxyBase
{
public:
    Peer(const std::string& channel, int applicationPid, const Options& options)
        : ProxyBase(channel, applicationPid), o(options)
    {
        createOwnChannel(processId());
    }

    void connect()
    {
        callRemoteFunction<msgPing, msgPingResponse>(msgPing(), 60000, true);
        openPeerChannel();
        mapSelectorToFunction(selReadScaledInputPixels, [this](msgBase* m) { onRead(m); });
        mapSelectorToFunction(selReadScaledMaskPixels, [this](msgBase* m) { onMask(m); });
        mapSelectorToFunction(selWriteOutputPixels, [this](msgBase* m) { onWrite(m); });
        mapSelectorToFunction(selFinishedRenderingImage, [this](msgBase* m) {
            auto f = messageAs<msgFinishedRenderingImage>(m);
            say("finished " + std::to_string(f.imageId) + " " + std::to_string(f.result));
            if (o.waitFor == "finished")
                done = true;
        });
        mapSelectorToFunction(selProgressAndAbort, [this](msgBase* m) {
            auto p = messageAs<msgProgressAndAbort>(m);
            say("progress " + std::to_string(p.progress) + " " + std::to_string(p.total));
            if (o.waitFor == "progress:" + std::to_string(p.progress))
                done = true;
        });
        mapSelectorToFunction(selOnCancel, [this](msgBase*) {
            say("cancel");
            if (o.waitFor == "cancel")
                done = true;
        });
        mapSelectorToFunction(selOnOK, [](msgBase*) { say("ok"); });
    }

    void describeImage()
    {
        msgSendEnvironment environment;
        environment.outputOnNewLayerAvailable = 1;
        environment.wholeAreaSelected = 1;
        environment.foregroundColor[0] = 10;
        environment.foregroundColor[1] = 20;
        environment.foregroundColor[2] = 30;
        sendMessage(environment);

        msgSendOneImage image;
        image.imageId = 1;
        image.bytesPerChannel = uint8_t(o.bpc);
        image.hasMask = uint8_t(o.mask);
        image.hasSelection = o.selSet ? 1 : 0;
        MessageText::writeUtf16(image.documentName, sizeof(image.documentName), u"Peer document");
        image.layerArea = WireRect::fromLTRB(o.area[0], o.area[1], o.area[2], o.area[3]);
        image.documentArea = WireRect::fromLTRB(o.doc[0], o.doc[1], o.doc[2], o.doc[3]);
        image.selectionBounds = WireRect::fromLTRB(o.sel[0], o.sel[1], o.sel[2], o.sel[3]);
        image.layoutCode = 0;
        image.colorChannels = uint8_t(o.channels);
        image.hasAlpha = uint8_t(o.alpha);
        if (o.profile > 0) {
            // Owned by the plug-in, as the host's profile is; kept until the end.
            profileBuffer = std::make_unique<IPCMemoryBuffer>("", std::to_string(processId()), o.profile, true);
            auto* bytes = static_cast<unsigned char*>(profileBuffer->GetAddress());
            for (int i = 0; i < o.profile; ++i)
                bytes[i] = uint8_t(i);
            MessageText::writeName(image.profileBufferName, profileBuffer->currentName());
        } else if (!o.profileName.empty()) {
            MessageText::writeName(image.profileBufferName, o.profileName);
        }
        sendMessage(image);
        if (o.reattachSet) {
            image.enSelector = selReattachImage;
            image.layerArea = WireRect::fromLTRB(o.reattach[0], o.reattach[1], o.reattach[2], o.reattach[3]);
            image.selectionBounds = image.layerArea;
            sendMessage(image);
        }
        if (o.params)
            exchangeParameters();
        if (o.showUI)
            sendMessage(msgShowUI());
        if (o.detach >= 0) {
            // The filter call ends; the queues now belong to the application.
            ownChannel()->setOwnership(false);
            msgDetaching detaching;
            detaching.value = o.detach;
            sendMessage(detaching);
        }
        if (o.renderAll)
            sendMessage(msgRenderAll());
    }

    void exchangeParameters()
    {
        auto size = callRemoteFunction<msgGetParametersSize, msgGetParametersSizeResponse>(msgGetParametersSize(),
                                                                                          10000, false);
        IPCMemoryBuffer buffer("Params", std::to_string(processId()), std::max<int64_t>(size->value, 1), true);
        msgGetParameters get;
        MessageText::writeName(get.bufferName, o.paramName.empty() ? buffer.currentName() : o.paramName);
        auto got = callRemoteFunction<msgGetParameters, msgGetParametersResponse>(get, 10000, false);
        std::string const text(static_cast<const char*>(buffer.GetAddress()), size_t(size->value));
        say("getparams " + std::to_string(got->value) + " " + std::to_string(size->value) + " " + text.substr(0, 1));

        // The same text back, followed by padding as a host's buffer has it.
        IPCMemoryBuffer back("ParamsBack", std::to_string(processId()), int64_t(text.size()) + 16, true);
        std::memset(back.GetAddress(), 0, size_t(back.GetSize()));
        if (o.paramTextSet)
            std::memcpy(back.GetAddress(), o.paramText.data(), std::min(o.paramText.size(), text.size()));
        else
            std::memcpy(back.GetAddress(), text.data() + 1, text.size() - 1);
        msgSetParameters set;
        MessageText::writeName(set.bufferName, o.paramName.empty() ? back.currentName() : o.paramName);
        auto result = callRemoteFunction<msgSetParameters, msgSetParametersResponse>(set, 10000, false);
        say("setparams " + std::to_string(result->value));
    }

    int serve(int timeoutMs)
    {
        auto const start = std::chrono::steady_clock::now();
        while (!done) {
            checkAndServeOneRequest(50);
            auto const waited = std::chrono::steady_clock::now() - start;
            if (std::chrono::duration_cast<std::chrono::milliseconds>(waited).count() > timeoutMs)
                return 2;
        }
        return 0;
    }

    void quit() { sendMessage(msgQuit()); }

private:
    void openBuffer(IPCMemoryBuffer& buffer, const std::string& name, bool again)
    {
        if (again || buffer.GetAddress() == nullptr || buffer.currentName() != name) {
            buffer.setCurrentName(name);
            buffer.newBuffer();
        }
    }

    void onRead(msgBase* m)
    {
        auto r = messageAs<msgReadScaledInputPixels>(m);
        ++reads;
        say("read " + std::to_string(reads) + " " + std::to_string(int(r.firstTile)) + " " +
            std::to_string(r.tile.left) + "," + std::to_string(r.tile.top) + "," + std::to_string(r.tile.right) +
            "," + std::to_string(r.tile.bottom));
        if (reads == o.dieAtRead)
            _exit(3);
        msgReadScaledInputPixelsResponse answer;
        if (reads == 1 && o.readResult != 0) {
            answer.value = o.readResult;
            sendResponse(answer);
            return;
        }
        openBuffer(input, MessageText::readName(r.bufferName), r.firstTile != 0);
        auto* base = static_cast<unsigned char*>(input.GetAddress());
        int64_t const width = r.tile.width();
        int64_t const height = r.tile.height();
        if (int64_t(r.rowBytes) * height > input.GetSize() ||
            width * r.totalChannels * r.bytesPerChannel > r.rowBytes) {
            say("badread");
            answer.value = -1;
            sendResponse(answer);
            return;
        }
        for (int64_t y = 0; y < height; ++y) {
            unsigned char* row = base + y * r.rowBytes;
            for (int64_t x = 0; x < width; ++x) {
                for (int c = 0; c < r.totalChannels; ++c) {
                    unsigned const v = patternValue(int(r.tile.left + x), int(r.tile.top + y), c, r.bytesPerChannel);
                    size_t const at = size_t((x * r.totalChannels + c) * r.bytesPerChannel);
                    if (r.bytesPerChannel == 1)
                        row[at] = uint8_t(v);
                    else
                        reinterpret_cast<uint16_t*>(row + at)[0] = uint16_t(v);
                }
            }
        }
        sendResponse(answer);
    }

    void onMask(msgBase* m)
    {
        auto r = messageAs<msgReadScaledMaskPixels>(m);
        ++maskReads;
        say("mask " + std::to_string(maskReads) + " " + std::to_string(int(r.firstTile)));
        msgReadScaledMaskPixelsResponse answer;
        if (o.maskAnswer == "none") {
            answer.maskPixelsWritten = 0;
            sendResponse(answer);
            return;
        }
        openBuffer(maskBuffer, MessageText::readName(r.bufferName), r.firstTile != 0);
        auto* base = static_cast<unsigned char*>(maskBuffer.GetAddress());
        int64_t const width = r.tile.width();
        int64_t const height = r.tile.height();
        if (int64_t(r.rowBytes) * height > maskBuffer.GetSize() || width * r.bytesPerChannel > r.rowBytes) {
            say("badmask");
            sendResponse(answer);
            return;
        }
        for (int64_t y = 0; y < height; ++y)
            std::memset(base + y * r.rowBytes, 0x40, size_t(width * r.bytesPerChannel));
        answer.maskPixelsWritten = 1;
        sendResponse(answer);
    }

    void onWrite(msgBase* m)
    {
        auto w = messageAs<msgWriteOutputPixels>(m);
        ++writes;
        std::string const name = MessageText::readName(w.bufferName);
        say("write " + std::to_string(writes) + " " + std::to_string(int(w.bufferCreatedAgain)) + " " + name);
        if (writes == o.dieAtWrite)
            _exit(3);
        openBuffer(output, name, w.bufferCreatedAgain != 0);
        auto const* base = static_cast<const unsigned char*>(output.GetAddress());
        int64_t const width = w.tile.width();
        int64_t const height = w.tile.height();
        bool same = int64_t(w.rowBytes) * height <= output.GetSize() &&
                    width * w.totalChannels * w.bytesPerChannel <= w.rowBytes;
        for (int64_t y = 0; same && y < height; ++y) {
            const unsigned char* row = base + y * w.rowBytes;
            for (int64_t x = 0; same && x < width; ++x) {
                for (int c = 0; c < w.totalChannels; ++c) {
                    unsigned const want = patternValue(int(w.tile.left + x), int(w.tile.top + y), c, w.bytesPerChannel);
                    size_t const at = size_t((x * w.totalChannels + c) * w.bytesPerChannel);
                    unsigned const got =
                        w.bytesPerChannel == 1 ? row[at] : reinterpret_cast<const uint16_t*>(row + at)[0];
                    if (got != want) {
                        same = false;
                        break;
                    }
                }
            }
        }
        if (!same)
            say("mismatch " + std::to_string(writes));
        if (writes == 1 && o.showUIAtWrite)
            sendMessage(msgShowUI());
        msgWriteOutputPixelsResponse answer;
        answer.value = writes == o.rejectWrite ? -1 : 0;
        sendMessage(answer);
    }

    const Options& o;
    std::unique_ptr<IPCMemoryBuffer> profileBuffer;
    IPCMemoryBuffer input{true};
    IPCMemoryBuffer maskBuffer{true};
    IPCMemoryBuffer output{true};
    int reads = 0;
    int maskReads = 0;
    int writes = 0;
    bool done = false;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s CHANNEL [key=value ...]\n", argv[0]);
        return 1;
    }
    Options const options = parse(argc, argv);
    try {
        Peer peer(argv[1], int(getppid()), options);
        say("ready");
        peer.connect();
        peer.describeImage();
        int const result = peer.serve(20000);
        say("done");
        peer.quit();
        return result;
    } catch (std::exception const& e) {
        say(std::string("error ") + e.what());
        return 1;
    }
}
