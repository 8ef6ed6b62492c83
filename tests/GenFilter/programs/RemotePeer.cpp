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
//   renderall=N    ask N times to render everything after the image (1);
//                  waitfor=finished then waits for N finished messages
//   dieatread=N    end abruptly on the N-th input tile request (0 = never)
//   dieatwrite=N   end abruptly on the N-th output tile, unacknowledged
//   rejectwrite=N  answer the N-th output tile with a host error
//   waitfor=finished|cancel|progress:N   what ends the session (finished)
//   detach=N       after the image, detach for N seconds and stay silent
//   reattach=l,t,r,b  after the image, re-attach with this layer area
//   params=1       read the parameter text, then set it again with padding
//   showui=1       ask for the user interface after the image
//   newlayer=1     after the image, ask how to describe a new layer
//   showuiatwrite=1  ask for the user interface before acknowledging the
//                  first output tile (the writing thread is waiting then)
//   paramname=X    buffer name used in the parameter requests (own buffer)
//   paramtext=X    text sent back in place of the one read
//   profile=N      hand over an N-byte colour profile (bytes 0, 1, 2, ...)
//   profilename=X  name the profile buffer X without making one
//   launch=PROGRAM start PROGRAM as the plug-in's server (-server:CHANNEL
//                  -clientpid:own pid), as the host's plug-in does, and talk
//                  to it instead of the parent; applog=PATH takes its output
//   pattern=gradient  the host pixels are a gradient across the layer
//                  (gradientValue) instead of the pattern of patternValue
//   dump=PATH      write the pixels written back as raw samples (the
//                  layer's rows, interleaved channels, native byte order)
//   paramsout=PATH after setting the parameters, read them again into PATH
//   secondimage=l,t,r,b  after the parameters, send a second image (id 2)
//   cancelatread=N    the host's user cancels after the N-th input tile
//   cancelatwrite=N   the host's user cancels on the N-th output tile
//   hostversion=N  the host's major version in the environment (0)
//   oldenvironment=1  send the environment without its version bytes
//   unknown=1      after the image, send a one-way message and a request
//                  (99) the application does not serve: "unknown SEL VALUE"
//                  of the request's answer
//
// Every event is printed as one line as it happens: "read i first",
// "write i created name", "mismatch i", "finished id result", "progress n",
// "cancel", "mask i"; at the end "done". Exit code 0, 2 on a time-out.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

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
    int newLayer = 0;
    int showUIAtWrite = 0;
    std::string paramName;
    std::string paramText;
    bool paramTextSet = false;
    int profile = 0;
    std::string profileName;
    std::string launch;
    std::string appLog;
    bool gradient = false;
    std::string dump;
    std::string paramsOut;
    int secondImage[4] = {0, 0, 0, 0};
    bool secondImageSet = false;
    int cancelAtRead = 0;
    int cancelAtWrite = 0;
    int hostVersion = 0;
    int oldEnvironment = 0;
    int unknown = 0;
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
    number("newlayer", o.newLayer);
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
    if (kv.count("launch"))
        o.launch = kv["launch"];
    if (kv.count("applog"))
        o.appLog = kv["applog"];
    o.gradient = kv.count("pattern") && kv["pattern"] == "gradient";
    if (kv.count("dump"))
        o.dump = kv["dump"];
    if (kv.count("paramsout"))
        o.paramsOut = kv["paramsout"];
    if (kv.count("secondimage")) {
        parseRect(kv["secondimage"], o.secondImage);
        o.secondImageSet = true;
    }
    number("cancelatread", o.cancelAtRead);
    number("cancelatwrite", o.cancelAtWrite);
    number("hostversion", o.hostVersion);
    number("oldenvironment", o.oldEnvironment);
    number("unknown", o.unknown);
    return o;
}

// The host's pixels: a pattern that differs between neighbouring pixels,
// rows and channels.
unsigned patternValue(int x, int y, int c, int bpc)
{
    unsigned const v = unsigned(x * 7 + y * 13 + c * 31);
    return bpc == 1 ? (v & 0xFF) : (v % 32769);
}

// The gradient of pattern=gradient, for the host's range (255 or 32768; a
// float host gets it in 65536ths of 1): it
// rises from left to right from 5 % to 50 % of the range, less steeply in the
// later channels (factors 1, 0.8, 0.6, 0.4).
unsigned gradientValue(int x, int width, int c, int bpc)
{
    double const range = bpc == 1 ? 255.0 : bpc == 2 ? 32768.0 : 65536.0;
    double const t = width > 1 ? double(x) / double(width - 1) : 0.0;
    double const factor = 1.0 - 0.2 * (c % 4);
    return unsigned(range * (0.05 + 0.45 * t) * factor + 0.5);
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

    // Starts the application as the host's plug-in does; it talks to us.
    bool launchApplication()
    {
        // Made before the fork: in the child, processId() is the child's.
        std::string const server = "-server:" + channelName();
        std::string const client = "-clientpid:" + std::to_string(processId());
        pid_t const child = fork();
        if (child < 0)
            return false;
        if (child == 0) {
            int const out = open(o.appLog.empty() ? "/dev/null" : o.appLog.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (out >= 0) {
                dup2(out, 1);
                dup2(out, 2);
            }
            execl(o.launch.c_str(), o.launch.c_str(), server.c_str(), client.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        application = child;
        setPeerProcessId(int(child));
        return true;
    }

    ~Peer() override
    {
        // Never left behind, also when the session failed.
        if (application > 0) {
            kill(application, SIGKILL);
            waitpid(application, nullptr, 0);
        }
    }

    // After the session: the launched application ends on the quit message.
    int awaitApplication()
    {
        if (application <= 0)
            return 0;
        for (int i = 0; i < 200; ++i) {
            int status = 0;
            if (waitpid(application, &status, WNOHANG) == application) {
                application = 0;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            usleep(50000);
        }
        return 2;
    }

    void connect()
    {
        callRemoteFunction<msgPing, msgPingResponse>(msgPing(), 60000, true);
        openPeerChannel();
        // As the real plug-in: what it does not serve is refused, not fatal.
        answerUnknownRequests(answerSelectorOf);
        mapSelectorToFunction(selReadScaledInputPixels, [this](msgBase* m) { onRead(m); });
        mapSelectorToFunction(selReadScaledMaskPixels, [this](msgBase* m) { onMask(m); });
        mapSelectorToFunction(selWriteOutputPixels, [this](msgBase* m) { onWrite(m); });
        mapSelectorToFunction(selFinishedRenderingImage, [this](msgBase* m) {
            auto f = messageAs<msgFinishedRenderingImage>(m);
            writeDump();
            say("finished " + std::to_string(f.imageId) + " " + std::to_string(f.result));
            if (o.waitFor == "finished" && ++finished >= std::max(o.renderAll, 1))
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
        environment.hostVersion = o.hostVersion;
        if (o.oldEnvironment) {
            struct OldEnvironment
            {
                unsigned char bytes[offsetof(msgSendEnvironment, hostVersion)];
            } old;
            std::memcpy(old.bytes, &environment, sizeof old.bytes);
            sendMessage(old);
        } else {
            sendMessage(environment);
        }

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
        if (o.newLayer)
            askNewLayerParameters();
        if (o.secondImageSet) {
            image.imageId = 2;
            image.layerArea = WireRect::fromLTRB(o.secondImage[0], o.secondImage[1], o.secondImage[2], o.secondImage[3]);
            image.documentArea = image.layerArea;
            image.selectionBounds = image.layerArea;
            sendMessage(image);
        }
        if (o.unknown)
            askUnserved();
        if (o.showUI)
            sendMessage(msgShowUI());
        if (o.detach >= 0) {
            // The filter call ends; the queues now belong to the application.
            ownChannel()->setOwnership(false);
            msgDetaching detaching;
            detaching.value = o.detach;
            sendMessage(detaching);
        }
        for (int i = 0; i < o.renderAll; ++i)
            sendMessage(msgRenderAll());
    }

    // Prints the three mode flags and the three texts, each between '|';
    // the display text's UTF-16 units as they came (all below 128 here).
    void askNewLayerParameters()
    {
        auto const answer = callRemoteFunction<msgGetNewLayerParameters, msgGetNewLayerParametersResponse>(
            msgGetNewLayerParameters(), 10000, false);
        std::string const primary(answer->primaryText, strnlen(answer->primaryText, sizeof(answer->primaryText)));
        std::string const secondary(answer->secondaryText,
                                    strnlen(answer->secondaryText, sizeof(answer->secondaryText)));
        std::string display;
        for (size_t i = 0; i + 1 < sizeof(answer->displayText); i += 2) {
            char16_t unit;
            std::memcpy(&unit, answer->displayText + i, sizeof(unit));
            if (unit == 0)
                break;
            display += unit < 128 ? char(unit) : '?';
        }
        say("newlayer " + std::to_string(answer->filterModeNot2) + " " + std::to_string(answer->filterModeIs3) + " " +
            std::to_string(answer->filterModeIs4) + " |" + primary + "|" + secondary + "|" + display + "|");
    }

    void askUnserved()
    {
        // The cancel is the application's to send: from the plug-in it is a
        // one-way message the application does not know.
        sendMessage(msgOnCancel());
        msgSelectorAndValue<99> newer;
        const auto answer =
            callRemoteFunctionAnswering<msgSelectorAndValue<99>, msgSelectorAndValue<100>>(newer, 100, 10000, false);
        say("unknown " + std::to_string(answer->enSelector) + " " + std::to_string(answer->value));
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
        size_t const sent = o.paramTextSet ? o.paramText.size() : text.size();
        IPCMemoryBuffer back("ParamsBack", std::to_string(processId()), int64_t(sent) + 16, true);
        std::memset(back.GetAddress(), 0, size_t(back.GetSize()));
        if (o.paramTextSet)
            std::memcpy(back.GetAddress(), o.paramText.data(), o.paramText.size());
        else
            std::memcpy(back.GetAddress(), text.data() + 1, text.size() - 1);
        msgSetParameters set;
        MessageText::writeName(set.bufferName, o.paramName.empty() ? back.currentName() : o.paramName);
        auto result = callRemoteFunction<msgSetParameters, msgSetParametersResponse>(set, 10000, false);
        say("setparams " + std::to_string(result->value));
        if (!o.paramsOut.empty())
            readParametersInto(o.paramsOut);
    }

    void readParametersInto(const std::string& path)
    {
        auto size = callRemoteFunction<msgGetParametersSize, msgGetParametersSizeResponse>(msgGetParametersSize(),
                                                                                          10000, false);
        IPCMemoryBuffer buffer("ParamsAgain", std::to_string(processId()), std::max<int64_t>(size->value, 1), true);
        msgGetParameters get;
        MessageText::writeName(get.bufferName, buffer.currentName());
        callRemoteFunction<msgGetParameters, msgGetParametersResponse>(get, 10000, false);
        std::ofstream(path, std::ios::binary).write(static_cast<const char*>(buffer.GetAddress()), size->value);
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
                    unsigned const v =
                        o.gradient ? gradientValue(int(r.tile.left + x - o.area[0]), o.area[2] - o.area[0], c,
                                                   r.bytesPerChannel)
                                   : patternValue(int(r.tile.left + x), int(r.tile.top + y), c, r.bytesPerChannel);
                    size_t const at = size_t((x * r.totalChannels + c) * r.bytesPerChannel);
                    if (r.bytesPerChannel == 1)
                        row[at] = uint8_t(v);
                    else if (r.bytesPerChannel == 2)
                        reinterpret_cast<uint16_t*>(row + at)[0] = uint16_t(v);
                    else {
                        float const sample = float(v / 65536.0);
                        std::memcpy(row + at, &sample, sizeof sample);
                    }
                }
            }
        }
        sendResponse(answer);
        if (reads == o.cancelAtRead)
            cancelAsTheUser();
    }

    // The host's progress bar was cancelled by its user.
    void cancelAsTheUser()
    {
        say("usercancel");
        sendMessage(msgProgressAndAbort());
    }

    void writeDump()
    {
        if (o.dump.empty())
            return;
        std::ofstream(o.dump, std::ios::binary).write(reinterpret_cast<const char*>(written.data()),
                                                      std::streamsize(written.size()));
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
        keepWritten(w, base);
        if (writes == o.cancelAtWrite)
            cancelAsTheUser();
        if (writes == 1 && o.showUIAtWrite)
            sendMessage(msgShowUI());
        msgWriteOutputPixelsResponse answer;
        answer.value = writes == o.rejectWrite ? -1 : 0;
        sendMessage(answer);
    }

    // Copies a written tile into the image of the layer kept for dump=.
    void keepWritten(msgWriteOutputPixels const& w, const unsigned char* base)
    {
        if (o.dump.empty())
            return;
        int64_t const width = o.area[2] - o.area[0];
        int64_t const height = o.area[3] - o.area[1];
        int64_t const pixelBytes = int64_t(w.totalChannels) * w.bytesPerChannel;
        if (written.empty())
            written.assign(size_t(width * height * pixelBytes), 0);
        if (int64_t(written.size()) != width * height * pixelBytes || w.tile.left < o.area[0] ||
            w.tile.top < o.area[1] || w.tile.right > o.area[2] || w.tile.bottom > o.area[3] ||
            int64_t(w.rowBytes) * w.tile.height() > output.GetSize()) {
            say("baddump " + std::to_string(w.tile.left) + "," + std::to_string(w.tile.top) + "," +
                std::to_string(w.tile.right) + "," + std::to_string(w.tile.bottom));
            return;
        }
        for (int64_t y = 0; y < w.tile.height(); ++y) {
            int64_t const at = ((w.tile.top - o.area[1] + y) * width + (w.tile.left - o.area[0])) * pixelBytes;
            std::memcpy(written.data() + at, base + y * w.rowBytes, size_t(w.tile.width() * pixelBytes));
        }
    }

    const Options& o;
    std::vector<unsigned char> written;
    pid_t application = 0;
    std::unique_ptr<IPCMemoryBuffer> profileBuffer;
    IPCMemoryBuffer input{true};
    IPCMemoryBuffer maskBuffer{true};
    IPCMemoryBuffer output{true};
    int reads = 0;
    int maskReads = 0;
    int writes = 0;
    int finished = 0;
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
        Peer peer(argv[1], options.launch.empty() ? int(getppid()) : 0, options);
        if (!options.launch.empty() && !peer.launchApplication()) {
            say("error launch");
            return 1;
        }
        say("ready");
        peer.connect();
        peer.describeImage();
        int const result = peer.serve(options.launch.empty() ? 20000 : 120000);
        say("done");
        peer.quit();
        int const application = peer.awaitApplication();
        if (!options.launch.empty())
            say("exit " + std::to_string(application));
        return result;
    } catch (std::exception const& e) {
        say(std::string("error ") + e.what());
        return 1;
    }
}
