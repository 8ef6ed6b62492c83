// Plays the main program in server mode for the filter plug-in's tests, on
// the real channel: started by the plug-in with -server:NAME -clientpid:PID,
// it answers pings, takes the image and the settings text, and on render-all
// reads the layer in blocks of 100 rows, inverts every sample and writes it
// back. LV_SCRIPTED_MODE changes one step:
//
//   good            as above (modes combine with '+')
//   dialog-ok       answers show-UI with OK; dialog-cancel with cancel
//   dialog-later    answers show-UI only after three seconds
//   dialog-render   renders on show-UI (die-at-read: ends after its first
//                   read); dialog-memory answers show-UI with a render's
//                   out-of-memory end (-12100)
//   colours         before the render asks the host to convert RGB
//                   (255, 128, 0) to CMYK and (30, 90, 0) to grey and to
//                   pick a colour: prints "converted C M Y K RESULT",
//                   "grey V" and "picked CANCELLED MODEL C0 C1 C2 C3"; then
//                   converts three by two RGB pixels with alpha to grey
//                   ("imageconverted RESULT BYTES..."; bad-conversion: rows
//                   longer than its buffer), or with the older pair has two
//                   RGB pixels with alpha corrected for the display
//                   ("corrected RESULT BYTES...")
//   newer-request   before the render sends request 99, which no pair
//                   has: prints "newer SELECTOR VALUE" of its answer
//   no-total        reports its progress with a total of 0
//   mask-blocks     before the render reads the mask over its selection
//                   bounds grown by 2 pixels, into a buffer filled with
//                   0xAB: at the document's depth and, for 16 bits, in 8
//                   bits too; prints "maskblock BYTES RESULT PRESENT" and
//                   the samples of its first selected row ("row V V ...")
//   newlayer        reports the settings text with the new-layer flag 1
//   newlayer-int    (the older pair) 'NLnl' as the int 1, not a bool
//                   (the older pair: 'NLnl' true among its settings)
//   die-at-ping     ends before it answers the first ping
//   hang-at-ping    never answers
//   die-at-params   ends on the settings
//   die-in-render   ends on render-all without a request
//   die-at-read     ends after its first block was read
//   hang-in-render  takes render-all and stays silent
//   bad-stride bad-rows bad-name bad-bpc bad-rect bad-channels bad-rate
//                   the first block request carries that fault; the
//                   program prints "untouched" when its buffer came back
//                   unchanged, "touched" otherwise
//
// LV_SCRIPTED_NUMBERING=older plays Amplon 3's pair (its numbering, its
// image record, flattened settings). It prints "environment ..." for the
// environment, "image again" for a re-joined session's image, "newlayer
// FLAG" for the new-layer message, "app PID" at start, "name UNITS LAST" for each image (the
// document name's code units and its last one), "attached" for every ping
// after the first, "wholemask FROMTRANSPARENCY WHOLEAREA" for the
// environment's mask flags (the older pair: "wholemask FROMTRANSPARENCY"),
// "hasmask FLAG" and "selection FLAG" for the image's, "colours B B B B F F F F" for the
// environment's background and foreground blocks,
// "profile NAME SIZE LASTBYTE" for the image's colour profile,
// "settings TEXT", "hideui", "front", "quit", each to standard output.

#include "ClientProxy.h"
#include "ColourMessages.h"
#include "OlderPairMessages.h"
#include "ParameterBytes.h"
#include "IPCMemoryBuffer.h"
#include "MessageText.h"
#include "PluginMessages.h"
#include "ProxyChannel.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

void say(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

void sayColours(const uint16_t (&background)[4], const uint16_t (&foreground)[4])
{
    std::string line = "colours";
    for (uint16_t c : background)
        line += " " + std::to_string(c);
    for (uint16_t c : foreground)
        line += " " + std::to_string(c);
    say(line);
}

class Application : public ClientProxy
{
public:
    Application(const std::string& channel, int pid, std::string mode, bool older)
        : ClientProxy(channel, pid), m_mode(std::move(mode)), m_older(older)
    {
        handle(selPing, [this](msgBase* m) { onPing(m); });
        handle(selSendEnvironment, [this](msgBase* m) {
            // "environment NEWLAYER SMART PLAYEDBACK PARAMETERS" (the older
            // pair: its byte 13 for the last two).
            if (m_older)
            {
                const auto e = messageAs<hostplugin::OlderEnvironment>(m);
                say("environment " + std::to_string(e.outputOnNewLayerAvailable) + " 0 " +
                    std::to_string(e.playedBackInAction) + " " + std::to_string(e.playedBackInAction));
                say("wholemask " + std::to_string(e.maskFromLayerTransparency));
                sayColours(e.backgroundColor, e.foregroundColor);
                return;
            }
            const auto e = messageAs<msgSendEnvironment>(m);
            sayColours(e.backgroundColor, e.foregroundColor);
            say("environment " + std::to_string(e.outputOnNewLayerAvailable) + " " + std::to_string(e.inSmartLayer) +
                " " + std::to_string(e.playedBackInAction) + " " + std::to_string(e.hasParameterBlock));
            say("hostversion " + std::to_string(e.hostVersion));
            say("wholemask " + std::to_string(e.maskFromLayerTransparency) + " " +
                std::to_string(e.wholeAreaSelected));
        });
        handle(selSendOneImage, [this](msgBase* m) {
            m_image = m_older ? fromOlder(messageAs<hostplugin::OlderOneImage>(m)) : messageAs<msgSendOneImage>(m);
            const std::u16string name = MessageText::readUtf16(m_image.documentName, sizeof m_image.documentName);
            say("name " + std::to_string(name.size()) + " " + std::to_string(name.empty() ? 0 : int(name.back())));
            say("layout " + std::to_string(int(m_image.layoutCode)));
            say("hasmask " + std::to_string(int(m_image.hasMask)));
            say("selection " + std::to_string(int(m_image.hasSelection)));
            const WireRect& box = m_image.selectionBounds;
            say("selectionbox " + std::to_string(box.left) + " " + std::to_string(box.top) + " " +
                std::to_string(box.right) + " " + std::to_string(box.bottom));
            // "profile NAME SIZE LASTBYTE" for a profile handed over.
            const std::string profileName = m_older ? std::string() : MessageText::readName(m_image.profileBufferName);
            if (!profileName.empty())
            {
                IPCMemoryBuffer profile(false);
                profile.setCurrentName(profileName);
                profile.newBuffer();
                const auto size = profile.GetSize();
                const auto* bytes = static_cast<const uint8_t*>(profile.GetAddress());
                say("profile " + profileName + " " + std::to_string(size) + " " +
                    std::to_string(size > 0 && bytes ? int(bytes[size - 1]) : -1));
            }
        });
        handle(selReattachImage, [this](msgBase* m) {
            m_image = messageAs<msgSendOneImage>(m);
            say("image again");
        });
        handle(selApplyingInNewLayer, [](msgBase* m) {
            say("newlayer " + std::to_string(messageAs<msgApplyingInNewLayer>(m).newLayer));
        });
        handle(selSetParameters, [this](msgBase* m) { onSetParameters(m); });
        handle(selGetParametersSize, [this](msgBase*) {
            msgGetParametersSizeResponse answer;
            answer.value = int32_t(reported().size());
            respond(answer, selGetParametersSizeResponse);
        });
        handle(selGetParameters, [this](msgBase* m) { onGetParameters(m); });
        handle(selGetNewLayerParameters, [this](msgBase*) { onGetNewLayerParameters(); });
        handle(selShowUI, [this](msgBase*) { onShowUI(); });
        handle(selRenderAll, [this](msgBase*) { m_renderWanted = true; });
        handle(selProgressAndAbort, [this](msgBase*) { m_aborted = true; });
        handle(selWriteOutputPixelsResponse, [this](msgBase* m) {
            m_writeAnswered = true;
            m_writeResult = messageAs<msgWriteOutputPixelsResponse>(m).value;
        });
        handle(selHideUI, [](msgBase*) { say("hideui"); });
        handle(selBringToFront, [](msgBase*) { say("front"); });
        handle(selQuit, [this](msgBase*) {
            say("quit");
            m_running = false;
        });
        handle(selDetaching, [this](msgBase* m) {
            say("detached " + std::to_string(messageAs<msgDetaching>(m).value));
            // The plug-in's channel is ours to remove now.
            peerChannel()->setOwnership(true);
        });
    }

    void run()
    {
        while (m_running)
        {
            if (!checkAndServeOneRequest(20) && !isRemoteProcessRunning())
            {
                // As the real programs: a plug-in that is gone (a host that
                // ended after detaching, say) ends this one too.
                say("peer gone");
                takeOverDeadPeersObjects();
                return;
            }
            if (m_renderWanted)
            {
                m_renderWanted = false;
                render();
            }
        }
    }

private:
    // The pair's number of a message.
    int32_t wire(MessageSelector selector) const { return m_older ? olderSelectorNumber(selector) : selector; }
    void handle(MessageSelector selector, Handler handler)
    {
        if (wire(selector) >= 0)
            mapSelectorToFunction(wire(selector), std::move(handler));
    }
    template <class T>
    void tell(T message, MessageSelector selector)
    {
        message.enSelector = wire(selector);
        sendMessage(message);
    }
    template <class T>
    void respond(T message, MessageSelector selector)
    {
        message.enSelector = wire(selector);
        sendResponse(message);
    }
    template <class Req, class Resp>
    std::shared_ptr<Resp> ask(Req request, MessageSelector selector, MessageSelector answer)
    {
        request.enSelector = wire(selector);
        return callRemoteFunctionAnswering<Req, Resp>(request, wire(answer), 10000, false);
    }
    static msgSendOneImage fromOlder(const hostplugin::OlderOneImage& older)
    {
        msgSendOneImage image;
        image.imageId = older.imageId;
        image.bytesPerChannel = older.bytesPerChannel;
        image.hasMask = older.hasMask;
        image.hasSelection = older.hasSelection;
        std::memcpy(image.documentName, older.documentName, sizeof image.documentName);
        image.layerArea = older.layerArea;
        image.documentArea = older.documentArea;
        image.selectionBounds = older.selectionBounds;
        image.colorChannels = older.colorChannels;
        image.hasAlpha = older.hasAlpha;
        return image;
    }

    // Modes combine with '+': "dialog-ok+newlayer".
    bool has(const char* step) const { return ("+" + m_mode + "+").find(std::string("+") + step + "+") != std::string::npos; }

    // The newer pair's settings text with its new-layer flag; the older
    // pair's flattened bytes as they came.
    // With newlayer the older pair adds 'NLnl' true to them (newlayer-int:
    // the int 1).
    std::string reported() const
    {
        if (!m_older)
            return (has("newlayer") ? "1" : "0") + m_settings;
        if (!has("newlayer") && !has("newlayer-int"))
            return m_settings;
        auto read = hostplugin::ParameterBytes::unflatten(reinterpret_cast<const uint8_t*>(m_settings.data()),
                                                          m_settings.size(), true);
        if (has("newlayer-int"))
            read.parameters.set(0x4E4C6E6C, int32_t(1));
        else
            read.parameters.set(0x4E4C6E6C, true);
        const std::vector<uint8_t> bytes = hostplugin::ParameterBytes::flatten(read.parameters);
        return std::string(bytes.begin(), bytes.end());
    }

    void onPing(msgBase* m)
    {
        if (has("die-at-ping"))
            _exit(3);
        if (has("hang-at-ping"))
            for (;;)
                pause();
        if (m_pings++ > 0)
            say("attached");
        processPing(m);
    }

    void onSetParameters(msgBase* m)
    {
        if (has("die-at-params"))
            _exit(3);
        const auto request = messageAs<msgSetParameters>(m);
        IPCMemoryBuffer buffer(false);
        buffer.setCurrentName(MessageText::readName(request.bufferName));
        buffer.newBuffer();
        m_settings.assign(static_cast<const char*>(buffer.GetAddress()), std::size_t(buffer.GetSize()));
        if (m_older)
        {
            const auto read = hostplugin::ParameterBytes::unflatten(
                reinterpret_cast<const uint8_t*>(m_settings.data()), m_settings.size(), true);
            say("settings " + std::to_string(read.parameters.size()) + " entries" + (read.complete ? "" : " broken"));
        }
        else
            say("settings " + m_settings);
        respond(msgSetParametersResponse{}, selSetParametersResponse);
    }

    void onGetParameters(msgBase* m)
    {
        const auto request = messageAs<msgGetParameters>(m);
        IPCMemoryBuffer buffer(false);
        buffer.setCurrentName(MessageText::readName(request.bufferName));
        buffer.newBuffer();
        const std::string text = reported();
        msgGetParametersResponse answer;
        if (buffer.GetSize() < int64_t(text.size()))
            answer.value = -1;
        else
            std::memcpy(buffer.GetAddress(), text.data(), text.size());
        respond(answer, selGetParametersResponse);
    }

    void onShowUI()
    {
        // A user who takes a while over the dialog.
        if (has("dialog-later"))
            std::this_thread::sleep_for(std::chrono::milliseconds(3000));
        // A render while the dialog is open (a preview), or its end with
        // the render's out-of-memory result.
        if (has("dialog-render"))
            render();
        if (has("dialog-memory"))
        {
            msgFinishedRenderingImage finished;
            finished.imageId = m_image.imageId;
            finished.result = -12100;
            tell(finished, selFinishedRenderingImage);
        }
        if (has("dialog-ok"))
            tell(msgOnOK(), selOnOK);
        else if (has("dialog-cancel"))
            tell(msgOnCancel(), selOnCancel);
    }

    // Waits for the plug-in's answer to a write, serving nothing else.
    bool awaitWriteAnswer()
    {
        for (int i = 0; i < 500 && !m_writeAnswered; ++i)
            checkAndServeOneRequest(20);
        return m_writeAnswered && m_writeResult == 0;
    }

    void render()
    {
        if (has("die-in-render"))
            _exit(3);
        if (has("hang-in-render"))
            for (;;)
                pause();
        if (has("colours"))
            askColours();
        if (has("newer-request"))
        {
            // A request past the channel's table, as a newer application
            // sends: "newer SELECTOR VALUE" of the answer.
            msgSelectorAndValue<99> newer;
            const auto answer = callRemoteFunctionAnswering<msgSelectorAndValue<99>, msgSelectorAndValue<100>>(
                newer, 100, 10000, false);
            say("newer " + std::to_string(answer->enSelector) + " " + std::to_string(answer->value));
        }
        if (has("mask-blocks"))
            readMaskBlocks();
        const WireRect layer = m_image.layerArea;
        const int bytes = m_image.bytesPerChannel;
        const int channels = m_image.colorChannels + m_image.hasAlpha;
        const int64_t width = layer.width();
        const int32_t rowBytes = int32_t(width * channels * bytes);
        // Blocks of LV_SCRIPTED_ROWS rows (100 unless set).
        const char* rowsText = std::getenv("LV_SCRIPTED_ROWS");
        const int Rows = rowsText && std::atoi(rowsText) > 0 ? std::atoi(rowsText) : 100;
        IPCMemoryBuffer input("In", std::to_string(processId()), int64_t(rowBytes) * Rows, true);
        IPCMemoryBuffer output("Out", std::to_string(processId()), int64_t(rowBytes) * Rows, true);
        int32_t result = 0;
        for (int32_t top = layer.top; top < layer.bottom && result == 0 && !m_aborted; top += Rows)
        {
            const int32_t bottom = std::min(layer.bottom, top + Rows);
            msgReadScaledInputPixels read;
            read.tile = WireRect::fromLTRB(layer.left, top, layer.right, bottom);
            read.firstTile = top == layer.top ? 1 : 0;
            read.rowBytes = rowBytes;
            read.bytesPerChannel = bytes;
            read.totalChannels = channels;
            read.colorChannels = m_image.colorChannels;
            read.hasAlpha = m_image.hasAlpha;
            MessageText::writeName(read.bufferName, input.currentName());
            if (read.firstTile && spoil(read))
            {
                std::memset(input.GetAddress(), 0xAB, std::size_t(input.GetSize()));
                const auto answer =
                    ask<msgReadScaledInputPixels, msgReadScaledInputPixelsResponse>(read, selReadScaledInputPixels,
                                                                                 selReadScaledInputPixelsResponse);
                const auto* b = static_cast<const uint8_t*>(input.GetAddress());
                const bool same = std::all_of(b, b + input.GetSize(), [](uint8_t v) { return v == 0xAB; });
                say(std::string(same ? "untouched" : "touched") + " " + std::to_string(answer->value));
                result = -1;
                break;
            }
            const auto answer =
                ask<msgReadScaledInputPixels, msgReadScaledInputPixelsResponse>(read, selReadScaledInputPixels,
                                                                                 selReadScaledInputPixelsResponse);
            if (has("die-at-read"))
                _exit(3);
            if (answer->value != 0)
            {
                result = answer->value == -128 ? -128 : -1;
                break;
            }
            invert(input, output, int64_t(bottom - top) * width * channels, bytes);
            msgWriteOutputPixels write;
            write.tile = read.tile;
            write.rowBytes = rowBytes;
            write.bytesPerChannel = bytes;
            write.totalChannels = channels;
            write.colorChannels = m_image.colorChannels;
            write.hasAlpha = m_image.hasAlpha;
            MessageText::writeName(write.bufferName, output.currentName());
            write.bufferCreatedAgain = top == layer.top ? 1 : 0;
            m_writeAnswered = false;
            tell(write, selWriteOutputPixels);
            if (!awaitWriteAnswer())
                result = -1;
            msgProgressAndAbort progress;
            progress.progress = int32_t(int64_t(bottom - layer.top) * 1000 / layer.height());
            if (has("no-total"))
                progress.total = 0;
            tell(progress, selProgressAndAbort);
        }
        msgFinishedRenderingImage finished;
        finished.imageId = m_image.imageId;
        finished.result = m_aborted ? -128 : result;
        tell(finished, selFinishedRenderingImage);
    }

    void readMaskBlocks()
    {
        const WireRect& b = m_image.selectionBounds;
        const WireRect block = WireRect::fromLTRB(b.left - 2, b.top - 2, b.right + 2, b.bottom + 2);
        std::vector<int> depths{int(m_image.bytesPerChannel)};
        if (m_image.bytesPerChannel == 2)
            depths.push_back(1);
        for (int bytes : depths)
        {
            const int32_t rowBytes = int32_t(block.width() * bytes);
            IPCMemoryBuffer buffer("Mask" + std::to_string(bytes), std::to_string(processId()),
                                   int64_t(rowBytes) * block.height(), true);
            std::memset(buffer.GetAddress(), 0xAB, std::size_t(buffer.GetSize()));
            msgReadScaledMaskPixels read;
            read.tile = block;
            read.firstTile = 1;
            read.rowBytes = rowBytes;
            read.bytesPerChannel = bytes;
            MessageText::writeName(read.bufferName, buffer.currentName());
            const auto answer = ask<msgReadScaledMaskPixels, msgReadScaledMaskPixelsResponse>(
                read, selReadScaledMaskPixels, selReadScaledMaskPixelsResponse);
            say("maskblock " + std::to_string(bytes) + " " + std::to_string(answer->result) + " " +
                std::to_string(int(answer->maskPixelsWritten)));
            const auto* row = static_cast<const uint8_t*>(buffer.GetAddress()) + 2 * rowBytes;
            std::string line = "row";
            for (int64_t x = 0; x < block.width(); ++x)
            {
                uint16_t v = row[x * bytes];
                if (bytes == 2)
                    std::memcpy(&v, row + x * 2, 2);
                line += " " + std::to_string(v);
            }
            say(line);
        }
    }

    // The new layer's settings: "Warm", "Soft", the flags 1, 0, 1 (the older
    // pair's two 0, 1) and the layer name "Ebene ü".
    // Mode "unnamed": both texts and the name empty.
    void onGetNewLayerParameters()
    {
        if (has("unnamed"))
        {
            if (m_older)
                respond(hostplugin::OlderNewLayerParameters(), selGetNewLayerParametersResponse);
            else
                respond(msgGetNewLayerParametersResponse(), selGetNewLayerParametersResponse);
            return;
        }
        const std::u16string name = u"Ebene \u00fc";
        if (m_older)
        {
            hostplugin::OlderNewLayerParameters answer;
            MessageText::writeName(answer.primaryText, "Warm");
            MessageText::writeName(answer.secondaryText, "Soft");
            answer.secondFlag = 1;
            MessageText::writeUtf16(answer.displayText, sizeof answer.displayText, name);
            respond(answer, selGetNewLayerParametersResponse);
            return;
        }
        msgGetNewLayerParametersResponse answer;
        MessageText::writeName(answer.primaryText, "Warm");
        MessageText::writeName(answer.secondaryText, "Soft");
        answer.filterModeNot2 = 1;
        answer.filterModeIs4 = 1;
        MessageText::writeUtf16(answer.displayText, sizeof answer.displayText, name);
        respond(answer, selGetNewLayerParametersResponse);
    }

    // The host's colour services: RGB (255, 128, 0) as CMYK, RGB (30, 90, 0)
    // as grey, a pick, then a picture's conversion (newer pair) or display
    // correction (older pair).
    void askColours()
    {
        auto convert = [this](uint8_t source, std::initializer_list<int16_t> in, uint8_t target) {
            msgConvertColor colour;
            colour.sourceColorSpace = source;
            colour.targetColorSpace = target;
            std::copy(in.begin(), in.end(), colour.components);
            return ask<msgConvertColor, msgConvertColor>(colour, selConvertColor, selConvertColor);
        };
        const auto converted = convert(0, {255, 128, 0}, 2);
        say("converted " + std::to_string(converted->components[0]) + " " + std::to_string(converted->components[1]) +
            " " + std::to_string(converted->components[2]) + " " + std::to_string(converted->components[3]) + " " +
            std::to_string(converted->zero16));
        say("grey " + std::to_string(convert(0, {30, 90, 0}, 4)->components[0]));
        msgPickColor start;
        start.components[0] = 1;
        const auto picked = ask<msgPickColor, msgPickColor>(start, selPickColor, selPickColor);
        say("picked " + std::to_string(picked->cancelled) + " " + std::to_string(picked->colorSpace) + " " +
            std::to_string(picked->components[0]) + " " + std::to_string(picked->components[1]) + " " +
            std::to_string(picked->components[2]) + " " + std::to_string(picked->components[3]));
        if (m_older)
            correctColours();
        else
            convertPicture();
    }

    static std::string bytesOf(const IPCMemoryBuffer& buffer)
    {
        std::string text;
        const auto* b = static_cast<const uint8_t*>(buffer.GetAddress());
        for (int64_t i = 0; i < buffer.GetSize(); ++i)
            text += " " + std::to_string(b[i]);
        return text;
    }

    // Three by two RGB pixels with alpha, to grey: "imageconverted RESULT"
    // and the buffer's bytes.
    void convertPicture()
    {
        const uint8_t pixels[] = {30, 90, 0, 200, 255, 255, 255, 10, 0, 0, 0, 0,
                                  60, 0, 0, 1, 0, 60, 0, 2, 0, 0, 60, 3};
        IPCMemoryBuffer picture("Conv", std::to_string(processId()), sizeof pixels, true);
        std::memcpy(picture.GetAddress(), pixels, sizeof pixels);
        hostplugin::msgConvertByteImageColorSpace request;
        request.rect = WireRect::fromLTRB(0, 0, 3, 2);
        request.rowBytes = 12;
        request.sourceModel = 0;
        request.sourceChannels = 3;
        request.sourceAlpha = 1;
        request.targetModel = 4;
        request.targetChannels = 1;
        if (has("bad-conversion"))
            request.rowBytes = 16;
        MessageText::writeName(request.bufferName, picture.currentName());
        const auto answer = ask<hostplugin::msgConvertByteImageColorSpace, msgConvertByteImageColorSpaceResponse>(
            request, selConvertByteImageColorSpace, selConvertByteImageColorSpaceResponse);
        say("imageconverted " + std::to_string(answer->value) + bytesOf(picture));
    }

    // Two RGB pixels with alpha through the display correction into a result
    // buffer: "corrected RESULT" and the result's bytes.
    void correctColours()
    {
        const uint8_t pixels[] = {10, 20, 30, 40, 200, 100, 50, 60};
        IPCMemoryBuffer source("Src", std::to_string(processId()), sizeof pixels, true);
        std::memcpy(source.GetAddress(), pixels, sizeof pixels);
        IPCMemoryBuffer result("Dst", std::to_string(processId()), 8, true);
        std::memset(result.GetAddress(), 7, 8);
        hostplugin::OlderColorCorrect request;
        request.rect = WireRect::fromLTRB(0, 0, 2, 1);
        request.rowBytes = 8;
        request.totalChannels = 4;
        request.colourModel = 0;
        request.colourChannels = 3;
        request.alpha = 1;
        request.openSourceAgain = request.openResultAgain = 1;
        MessageText::writeName(request.sourceName, source.currentName());
        MessageText::writeName(request.resultName, result.currentName());
        const auto answer = ask<hostplugin::OlderColorCorrect, msgSelectorAndValue<selColorCorrectResponse>>(
            request, selColorCorrect, selColorCorrectResponse);
        say("corrected " + std::to_string(answer->value) + bytesOf(result));
    }

    // Puts this mode's fault into the first block request; false for the
    // modes without one.
    bool spoil(msgReadScaledInputPixels& read) const
    {
        if (has("bad-stride"))
            read.rowBytes -= 1;
        else if (has("bad-rows"))
            read.tile.bottom = read.tile.top + 101;
        else if (has("bad-name"))
            MessageText::writeName(read.bufferName, "../../In");
        else if (has("bad-bpc"))
            read.bytesPerChannel = 4;
        else if (has("bad-rect"))
            read.tile.left -= 1;
        else if (has("bad-channels"))
            read.totalChannels = 5;
        else if (has("bad-rate"))
            read.inputRate = 0;
        else
            return false;
        return true;
    }

    static void invert(IPCMemoryBuffer& input, IPCMemoryBuffer& output, int64_t samples, int bytes)
    {
        const auto* in = static_cast<const uint8_t*>(input.GetAddress());
        auto* out = static_cast<uint8_t*>(output.GetAddress());
        for (int64_t s = 0; s < samples; ++s)
        {
            if (bytes == 1)
                out[s] = uint8_t(255 - in[s]);
            else
            {
                uint16_t v = 0;
                std::memcpy(&v, in + 2 * s, 2);
                v = uint16_t(32768 - std::min<uint16_t>(v, 32768));
                std::memcpy(out + 2 * s, &v, 2);
            }
        }
    }

    std::string m_mode;
    bool m_older = false;
    msgSendOneImage m_image;
    std::string m_settings;
    int m_pings = 0;
    bool m_running = true;
    bool m_renderWanted = false;
    bool m_aborted = false;
    bool m_writeAnswered = false;
    int32_t m_writeResult = 0;
};

} // namespace

int main(int argc, char** argv)
{
    std::string channel;
    int pid = 0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg.rfind("-server:", 0) == 0)
            channel = arg.substr(8);
        else if (arg.rfind("-clientpid:", 0) == 0)
            pid = std::atoi(arg.c_str() + 11);
    }
    const char* mode = std::getenv("LV_SCRIPTED_MODE");
    say("app " + std::to_string(getpid()));
    try
    {
        const char* numbering = std::getenv("LV_SCRIPTED_NUMBERING");
        Application application(channel, pid, mode ? mode : "good", numbering && std::string(numbering) == "older");
        application.run();
    }
    catch (const std::exception& e)
    {
        say(std::string("app error ") + e.what());
        return 1;
    }
    return 0;
}
