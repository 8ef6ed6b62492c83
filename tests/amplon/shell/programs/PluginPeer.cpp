// Plays Amplon 3's host plug-in for the tests: creates its channel, starts
// amplon3 in server mode with its own process id, and talks to it.
//
//   AmplonShell_PluginPeer MODE AMPLON3 STDERR_FILE
//
// MODE:
//   show       environment, a 1200 x 700 16-bit image and settings, show:
//              the six block reads must come bottom row first; then
//              render-all at twice the size, the written pixels checked
//              against the flat input; then quit.
//   malformed  broken images and settings buffers, each refused with the
//              state unchanged; then a good image and settings, and quit.
//   midrender  a render during which a numbered request for the settings'
//              size, show, an image and a second render-all arrive: none
//              is served before the first render ends, then all are, in
//              order, the request answered with its number; then quit.
//   uncorrected  as show, by a host that does not serve the display
//              correction: it answers "not supported".
//   silent     as show, by a host that takes the display corrections and
//              never answers them.
//   unserved   a request amplon3 does not serve (99) must be answered
//              "not supported" (100, -1), a one-way message it does not
//              serve (21) dropped, and a render after them end well.
//   detach     detaching with 1 second: amplon3 must end by itself with 0
//              and leave no shared object of the channel behind.
//   die        a render, and at its first write this program prints
//              "writing" and waits to be killed.
//   colours    starts no program: prints "channel NAME", opens the channel
//              of its parent (which makes a server-side adapter on NAME) and
//              answers its colour conversions as a host would: RGB to grey
//              is the brightest of the three components, every other pair
//              is refused with the colour as it came. Ends at quit.
//   mute       as colours, but never answers a conversion; prints
//              "cancelled" when Cancel arrives and ends.
//   latecorrection  as colours, but takes display corrections without
//              answering them, until the next conversion: the answer owed
//              goes out just before that conversion's. After the first
//              correction it sends show. Prints "corrections N" at quit.
//   strip      as colours, then plays a host that allows batches: its
//              environment says so, two 1200 x 700 16-bit images (ids 1
//              and 2) and settings, show; it serves reads of the flat
//              input and display corrections until quit.
//              A line "hold" on stdin holds the next whole read at its
//              first block, printing "holding ID", until a line "go".
//              A line "show" while a read is held sends image 1 again and
//              show, printing "shown".
//              Prints "reading ID" as a whole read starts and "handed ID"
//              when it is served (ID 0 for images of one height).
//              A line "slow" answers every block of the next whole reads
//              150 ms late, printing "answered ID" after each.
//              Prints "ok" when OK arrives.
//   stripedstrip  as strip, but every eighth column of its images (from
//              column 0) holds the edited colour 10000, 20000, 30000.
//   refusedread  as strip, but the second block read is refused (-1).
//   silentstrip  as strip, by a host that takes the display corrections
//              and never answers them, printing "correcting" at each.
//   heldstrip  as strip, with three images (ids 1, 2, 3) 700, 650 and 600
//              rows high, which tells the image a whole read is of from
//              its first block's bottom.
//   stripedheld  as heldstrip, its images striped as stripedstrip's.
//   maskedheld  as heldstrip, its images said to have a mask; a mask read
//              is answered "no mask", printing "mask read".
//   refusedimage  as heldstrip, but every read of image 1 is refused (-1),
//              printing "refused ID" at each whole read of it.
//   refusedremovable  as refusedimage, by a host that lets images leave
//              its run.
//   refusedonce  as refusedremovable, but only the first whole read of
//              image 1 is refused (as a host short of memory for a moment);
//              it serves the later ones.
//   cmykstrip  as strip, but its images are 16-bit CMYK, flat 8192, 16384,
//              24576, 28672 of 32768 (full scale less the ink), and it
//              corrects for its screen: CMYK into 32 bits as R = C K / 255,
//              G = M K / 255, B = Y K / 255 of the 8-bit values (rounded
//              down), three bytes in place as v / 2 + 64.
//   cmykrefused  as cmykstrip, by a host that answers the display
//              correction "not supported".
//   greystrip  as cmykstrip, of 16-bit grey images, flat 10000 of 32768.
//   newclient  as colours, but leaves the first display correction
//              unanswered and, as it takes it, detaches (30 seconds) and
//              comes back as a new client with hide; it corrects the later
//              ones in place (each of R, G, B becomes 255 minus itself).
//              Prints "corrections N" at quit.
// It prints "app PID" once amplon3 runs. Exit code 0 when all was right.

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <algorithm>
#include <map>
#include <poll.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "AmplonPluginMessages.h"
#include "CallNumber.h"
#include "FlattenedSettings.h"
#include "FourCharCode.h"
#include "IPCGetSharedMemoryDir.h"
#include "IPCMemoryBuffer.h"
#include "MessageText.h"
#include "ParameterKeys.h"
#include "ProxyBase.h"
#include "ProxyChannel.h"

using namespace amplon;
using namespace amplon::plugin;

namespace {

constexpr int kWidth = 1200, kHeight = 700;
constexpr uint16_t kColour[3] = {20000, 10000, 5000};
// An image's colour after the host edited it.
constexpr uint16_t kRecoloured[3] = {10000, 20000, 30000};
constexpr uint16_t kInks[4] = {8192, 16384, 24576, 28672};
constexpr uint16_t kGrey = 10000;

class PeerProxy : public ProxyBase
{
public:
    PeerProxy(std::string const& channel) : ProxyBase(channel, 0) { createOwnChannel(processId()); }
    void connectTo(int pid)
    {
        setPeerProcessId(pid);
        openPeerChannel();
    }
};

struct Peer
{
    std::string channel;
    std::string errorsPath; // where amplon3 writes its standard error
    std::unique_ptr<PeerProxy> proxy;
    pid_t app = 0;
    int failures = 0;
    std::vector<WireRect> reads;
    int writes = 0;
    int corrections = 0;
    bool servesCorrection = true;
    bool answersCorrection = true;
    bool saysCorrections = false;
    int refusedCorrections = 0;
    int64_t pixelsWritten = 0;
    int progress = 0;
    std::vector<int> finished; // results, in order
    std::vector<std::string> events;
    IPCMemoryBuffer input{false};
    IPCMemoryBuffer output{false};
    bool dieAtWrite = false;
    // The read (counted from 1) refused with an error; none when 0.
    int refusedRead = 0;
    // Images told apart by their height, the one a whole read is of, the
    // image whose reads are refused (none when 0), and whether the next
    // whole read is held.
    std::map<int, int> idOfHeight;
    int reading = 0;
    int refusedImage = 0;
    // Its images have a mask, which it says it has none of when asked.
    bool masked = false;
    bool refusesOnce = false;
    bool holdNext = false;
    bool slowReads = false;
    // Whether the environment lets the application take images out.
    bool imagesMayBeRemoved = false;
    std::string typed;

    void say(std::string const& line)
    {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    }

    // The next line typed on stdin, waiting up to ms for it; empty when
    // none came.
    std::string nextLine(int ms)
    {
        for (int waited = 0;; waited += 20)
        {
            size_t const end = typed.find('\n');
            if (end != std::string::npos)
            {
                std::string const line = typed.substr(0, end);
                typed.erase(0, end + 1);
                return line;
            }
            pollfd in{0, POLLIN, 0};
            char bytes[256];
            ssize_t got = 0;
            if (poll(&in, 1, ms > 0 ? 20 : 0) > 0 && (got = read(0, bytes, sizeof(bytes))) > 0)
                typed.append(bytes, size_t(got));
            else if (waited >= ms)
                return std::string();
        }
    }

    // At the first block of a whole read: which image it is of, held when
    // told so.
    void startOfWholeRead(WireRect const& block)
    {
        auto const found = idOfHeight.find(block.bottom);
        reading = found == idOfHeight.end() ? 0 : found->second;
        say("reading " + std::to_string(reading));
        for (std::string line = nextLine(0); !line.empty(); line = nextLine(0))
        {
            holdNext = holdNext || line == "hold";
            slowReads = slowReads || line == "slow";
        }
        if (!holdNext)
            return;
        holdNext = false;
        say("holding " + std::to_string(reading));
        std::string line;
        while (line != "go")
        {
            if ((line = nextLine(60000)).empty())
            {
                fail("no go came for a held read");
                return;
            }
            // The host shows the dialog again over its first image, sent
            // anew, as after an edit of it.
            if (line == "show")
            {
                sendImage(kWidth, kHeight, 2, 1);
                proxy->sendMessage(SelectorOnly<ShowUI>{});
                say("shown");
            }
        }
    }
    // "recolour ID" typed at any time: the host edits image ID to another
    // flat colour and sends it anew, then shows the dialog again. Other
    // lines stay for the reads to take.
    void serveRecolours()
    {
        pollfd in{0, POLLIN, 0};
        char bytes[256];
        ssize_t got = 0;
        if (poll(&in, 1, 0) > 0 && (got = read(0, bytes, sizeof(bytes))) > 0)
            typed.append(bytes, size_t(got));
        std::string const command = "recolour ";
        for (size_t at = typed.find(command); at != std::string::npos; at = typed.find(command))
        {
            size_t const end = typed.find('\n', at);
            if (end == std::string::npos || (at > 0 && typed[at - 1] != '\n'))
                return;
            int const id = std::atoi(typed.substr(at + command.size(), end - at - command.size()).c_str());
            typed.erase(at, end + 1 - at);
            flat.assign(kRecoloured, kRecoloured + 3);
            sendImage(kWidth, kHeight, 2, id);
            proxy->sendMessage(SelectorOnly<ShowUI>{});
            say("recoloured " + std::to_string(id));
        }
    }
    // The images' colours: model, channels and flat samples.
    int colourModel = 0;
    std::vector<uint16_t> flat{kColour, kColour + 3};
    // Every eighth column takes the edited colour instead (RGB images only).
    bool striped = false;
    // Corrections change the pixels as a host with a screen profile does.
    bool correctsColours = false;
    IPCMemoryBuffer correctionIn{false};
    IPCMemoryBuffer correctionOut{false};

    void fail(std::string const& what)
    {
        std::fprintf(stderr, "peer: %s\n", what.c_str());
        ++failures;
    }

    void onRead(msgBase* m)
    {
        auto const& r = *reinterpret_cast<ReadInput const*>(m);
        reads.push_back(r.area);
        events.push_back("read");
        ReadInputResponse answer;
        if (r.newBuffer)
            startOfWholeRead(r.area);
        if (int(reads.size()) == refusedRead || (reading != 0 && reading == refusedImage))
        {
            if (r.newBuffer && reading != 0)
                say("refused " + std::to_string(reading));
            answer.value = -1;
            proxy->sendResponse(answer);
            if (refusesOnce && reading != 0)
                refusedImage = 0;
            return;
        }
        try
        {
            if (r.newBuffer)
            {
                input.setCurrentName(MessageText::readName(r.bufferName));
                input.newBuffer();
            }
            int const channels = int(flat.size());
            if (r.bytesPerChannel != 2 || r.channels != channels || r.area.isEmpty() ||
                int64_t(r.rowBytes) * r.area.height() > input.GetSize())
                fail("a read asks for a layout the image does not have: " + std::to_string(r.bytesPerChannel) + " bytes, " +
                     std::to_string(r.channels) + " channels, " + std::to_string(r.rowBytes) + " row bytes x " +
                     std::to_string(r.area.height()) + " rows in " + std::to_string(input.GetSize()));
            else
                for (int y = 0; y < r.area.height(); ++y)
                {
                    auto* row = reinterpret_cast<uint16_t*>(static_cast<char*>(input.GetAddress()) + int64_t(y) * r.rowBytes);
                    for (int x = 0; x < r.area.width(); ++x)
                        for (int c = 0; c < channels; ++c)
                            row[x * channels + c] =
                                striped && (r.area.left + x) % 8 == 0 ? kRecoloured[c] : flat[size_t(c)];
                }
        }
        catch (std::exception const& e)
        {
            fail(std::string("read: ") + e.what());
            answer.value = -1;
        }
        if (slowReads)
            usleep(150 * 1000);
        proxy->sendResponse(answer);
        if (slowReads)
            say("answered " + std::to_string(reading));
        // Blocks go bottom row first, left to right: the top right one
        // ends a whole read.
        if (answer.value == 0 && r.area.top == 0 && r.area.right == kWidth)
            say("handed " + std::to_string(reading));
    }

    void onWrite(msgBase* m)
    {
        auto const& w = *reinterpret_cast<WriteOutput const*>(m);
        ++writes;
        events.push_back("write");
        if (dieAtWrite)
        {
            std::printf("writing\n");
            std::fflush(stdout);
            for (;;)
                pause();
        }
        try
        {
            if (w.newBuffer)
            {
                output.setCurrentName(MessageText::readName(w.bufferName));
                output.newBuffer();
            }
            if (w.bytesPerChannel != 2 || w.channels != 3 || int64_t(w.rowBytes) * w.area.height() > output.GetSize())
                fail("a write of another layout or past its buffer");
            else
                for (int y = 0; y < w.area.height(); ++y)
                {
                    auto const* row = reinterpret_cast<uint16_t const*>(static_cast<char const*>(output.GetAddress()) +
                                                                        int64_t(y) * w.rowBytes);
                    for (int x = 0; x < w.area.width(); ++x)
                        for (int c = 0; c < 3; ++c)
                            if (std::abs(int(row[x * 3 + c]) - int(kColour[c])) > 2)
                            {
                                fail("a written pixel is " + std::to_string(row[x * 3 + c]) + " where the flat input is " +
                                     std::to_string(kColour[c]));
                                y = int(w.area.height());
                                x = int(w.area.width());
                                break;
                            }
                }
            pixelsWritten += w.area.width() * w.area.height();
        }
        catch (std::exception const& e)
        {
            fail(std::string("write: ") + e.what());
        }
        proxy->sendMessage(SelectorAndValue<WriteOutputPixelsResponse>{});
    }

    // A display correction as this host's screen takes it (see cmykstrip).
    void onCorrection(msgBase* m)
    {
        ColourCorrection const r = messageAs<ColourCorrection>(m);
        ColourCorrectionAnswer answer;
        try
        {
            correctionIn.setCurrentName(MessageText::readName(r.sourceName));
            correctionIn.newBuffer();
            int const width = int(r.rect.width()), height = int(r.rect.height());
            auto* in = static_cast<uint8_t*>(correctionIn.GetAddress());
            if (int64_t(r.rowBytes) * height > correctionIn.GetSize() || r.pixelBytes < 3)
                throw std::runtime_error("a correction past its buffer");
            if (r.inPlace)
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width * 3; ++x)
                    {
                        uint8_t& v = in[int64_t(y) * r.rowBytes + x];
                        v = uint8_t(v / 2 + 64);
                    }
            else
            {
                correctionOut.setCurrentName(MessageText::readName(r.resultName));
                correctionOut.newBuffer();
                if (r.colourModel != 2 || int64_t(width) * height * 4 > correctionOut.GetSize())
                    throw std::runtime_error("a 32-bit correction of model " + std::to_string(r.colourModel));
                auto* out = static_cast<uint8_t*>(correctionOut.GetAddress());
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < width; ++x, out += 4)
                    {
                        uint8_t const* p = in + int64_t(y) * r.rowBytes + int64_t(x) * r.pixelBytes;
                        for (int c = 0; c < 3; ++c)
                            out[2 - c] = uint8_t(p[c] * p[3] / 255);
                        out[3] = 255;
                    }
            }
        }
        catch (std::exception const& e)
        {
            fail(std::string("correction: ") + e.what());
            answer.value = -1;
        }
        ++corrections;
        proxy->sendResponse(answer);
    }

    void installHandlers()
    {
        proxy->mapSelectorToFunction(ReadScaledInputPixels, [this](msgBase* m) { onRead(m); });
        proxy->mapSelectorToFunction(WriteOutputPixels, [this](msgBase* m) { onWrite(m); });
        proxy->mapSelectorToFunction(ProgressAndAbort, [this](msgBase*) { ++progress; });
        proxy->mapSelectorToFunction(FinishedRenderingImage, [this](msgBase* m) {
            finished.push_back(reinterpret_cast<FinishedRendering const*>(m)->result);
            events.push_back("finished");
        });
        proxy->mapSelectorToFunction(OnOK, [this](msgBase*) {
            events.push_back("ok");
            say("ok");
        });
        proxy->mapSelectorToFunction(OnCancel, [this](msgBase*) { events.push_back("cancel"); });
        // What it does not serve is refused, as the real plug-in does.
        proxy->answerUnknownRequests([this](int32_t selector) {
            refusedCorrections += selector == ColorCorrect ? 1 : 0;
            return olderAnswerSelectorOf(selector);
        });
        // The preview's display correction, as a host without one answers
        // it: at once, the pixels as they are.
        if (correctsColours)
            proxy->mapSelectorToFunction(ColorCorrect, [this](msgBase* m) { onCorrection(m); });
        else if (servesCorrection)
            proxy->mapSelectorToFunction(ColorCorrect, [this](msgBase*) {
                ++corrections;
                if (answersCorrection)
                    proxy->sendResponse(ColourCorrectionAnswer{});
                if (saysCorrections)
                    say("correcting");
            });
    }

    // Serves amplon3's requests until the condition holds; false after the time.
    template <class F>
    bool serveUntil(F done, int ms)
    {
        for (int waited = 0; !done(); waited += 20)
        {
            if (waited > ms)
                return false;
            proxy->checkAndServeOneRequest(20);
        }
        return true;
    }

    void start(char const* program, char const* errors)
    {
        channel = "amplontest" + std::to_string(getpid());
        errorsPath = errors;
        proxy = std::make_unique<PeerProxy>(channel);
        app = fork();
        if (app == 0)
        {
            if (FILE* f = std::fopen(errors, "w"))
                dup2(fileno(f), 2);
            std::string const server = "-server:" + channel;
            std::string const client = "-clientpid:" + std::to_string(getppid());
            execl(program, program, server.c_str(), client.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        std::printf("app %d\n", int(app));
        std::fflush(stdout);
        // amplon3 answers pings once its poll runs; then its channel exists.
        proxy->callRemoteFunction<SelectorOnly<Ping>, SelectorOnly<PingResponse>>(SelectorOnly<Ping>{}, 30000, false);
        proxy->connectTo(int(app));
        installHandlers();
    }

    void sendImage(int width, int height, int bytesPerChannel = 2, int id = 1)
    {
        OneImage image;
        image.imageId = id;
        image.bytesPerChannel = uint8_t(bytesPerChannel);
        image.colorModel = uint8_t(colourModel);
        image.channels = uint8_t(flat.size());
        std::u16string const name = u"Harbour.psd";
        for (size_t i = 0; i < name.size(); ++i)
            qToLittleEndian<uint16_t>(name[i], image.documentName + 2 * i);
        image.layerArea = image.documentArea = image.selectionBounds = WireRect::fromLTRB(0, 0, width, height);
        image.hasMask = masked ? 1 : 0;
        proxy->sendMessage(image);
    }

    // Settings through a shared buffer; the answer's value.
    int sendSettings(QByteArray const& bytes, std::string const& nameOverride = {})
    {
        IPCMemoryBuffer buffer("Settings", channel, std::max<int64_t>(bytes.size(), 1), false);
        std::memcpy(buffer.GetAddress(), bytes.constData(), size_t(bytes.size()));
        BufferName message;
        message.selector = SetParameters;
        MessageText::writeName(message.name, nameOverride.empty() ? buffer.currentName() : nameOverride);
        return proxy->callRemoteFunction<BufferName, SelectorAndValue<SetParametersResponse>>(message, 30000, false)->value;
    }

    // Valid parameters of a scripted run: the dialog starts from them, not
    // from the last or the built-in setting.
    static QByteArray Enlargement(double factor)
    {
        FilterParameters p;
        p.insert(keys::ValidScriptParameters, true);
        p.insert(keys::Width, kWidth * factor);
        p.insert(keys::Height, kHeight * factor);
        p.insert(keys::GrainAmount, 0);
        p.insert(keys::SharpenAmount, 0);
        return FlattenedSettings::Write(p);
    }

    void begin(double factor)
    {
        Environment environment;
        proxy->sendMessage(environment);
        sendImage(kWidth, kHeight);
        if (sendSettings(Enlargement(factor)) != 0)
            fail("good settings were refused");
    }

    bool errorsSay(char const* text) const
    {
        QFile file(QString::fromStdString(errorsPath));
        return file.open(QIODevice::ReadOnly) && file.readAll().contains(text);
    }

    int endWithQuit()
    {
        proxy->sendMessage(SelectorOnly<Quit>{});
        int status = 0;
        waitpid(app, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            fail("amplon3 ended with status " + std::to_string(WIFEXITED(status) ? WEXITSTATUS(status) : -1));
        return failures == 0 ? 0 : 1;
    }
};

int Show(Peer& peer)
{
    peer.begin(2.0);
    peer.proxy->sendMessage(SelectorOnly<ShowUI>{});
    if (!peer.serveUntil([&] { return peer.reads.size() >= 6; }, 30000))
        peer.fail("show read " + std::to_string(peer.reads.size()) + " blocks, not 6");
    else
    {
        // 1200 x 700 in 500-pixel blocks: the bottom 500 rows first, left to
        // right, then the top 200.
        WireRect const expected[6] = {WireRect::fromLTRB(0, 200, 500, 700),   WireRect::fromLTRB(500, 200, 1000, 700),
                                      WireRect::fromLTRB(1000, 200, 1200, 700), WireRect::fromLTRB(0, 0, 500, 200),
                                      WireRect::fromLTRB(500, 0, 1000, 200),  WireRect::fromLTRB(1000, 0, 1200, 200)};
        for (int i = 0; i < 6; ++i)
            if (std::memcmp(&peer.reads[size_t(i)], &expected[i], sizeof(WireRect)) != 0)
                peer.fail("block " + std::to_string(i) + " is not the expected one");
    }
    peer.proxy->sendMessage(SelectorOnly<RenderAll>{});
    if (!peer.serveUntil([&] { return !peer.finished.empty(); }, 120000))
        peer.fail("the render did not finish");
    else if (peer.finished[0] != 0)
        peer.fail("the render ended with " + std::to_string(peer.finished[0]));
    if (peer.pixelsWritten != int64_t(kWidth) * 2 * kHeight * 2)
        peer.fail("written pixels: " + std::to_string(peer.pixelsWritten));
    if (peer.reads.size() != 6)
        peer.fail("the render read the host image again");
    if (peer.progress == 0)
        peer.fail("no progress came");
    if (peer.corrections + peer.refusedCorrections == 0)
        peer.fail("the preview asked for no display correction");
    // A fast render can end before amplon3 gives up on an unanswered
    // correction; a quit then would cancel the call before it says so.
    if (!peer.answersCorrection && !peer.serveUntil([&] { return peer.errorsSay("shown uncorrected"); }, 30000))
        peer.fail("amplon3 never gave up on the unanswered correction");
    return peer.endWithQuit();
}

int Malformed(Peer& peer)
{
    Environment environment;
    peer.proxy->sendMessage(environment);
    // Refused images: 3 bytes per channel, an area no machine holds; the
    // render-all after them finds no image.
    peer.sendImage(64, 64, 3);
    peer.sendImage(100000, 100000);
    QByteArray negative(9, '\0');
    qToLittleEndian<int32_t>(FourCharCode("SSrw"), negative.data());
    qToLittleEndian<int32_t>(-5, negative.data() + 4);
    negative[8] = 1;
    QByteArray overrun = negative;
    qToLittleEndian<int32_t>(1000, overrun.data() + 4);
    QByteArray wrongSize = negative;
    qToLittleEndian<int32_t>(3, wrongSize.data() + 4);
    wrongSize.append("abc");
    peer.sendImage(kWidth, kHeight);
    for (QByteArray const& bad : {negative, overrun, wrongSize})
        if (peer.sendSettings(bad) != -1)
            peer.fail("broken settings were taken");
    if (peer.sendSettings(Peer::Enlargement(1.0), "../../etc/passwd") != -1)
        peer.fail("a buffer name that leaves the shared folder was opened");
    if (peer.sendSettings(Peer::Enlargement(1.5)) != 0)
        peer.fail("good settings were refused");
    // The settings come back, with "NLnl", into a buffer of their size; a
    // smaller buffer gets an error and nothing written.
    int const size = peer.proxy
                         ->callRemoteFunction<SelectorOnly<GetParametersSize>, SelectorAndValue<GetParametersSizeResponse>>(
                             SelectorOnly<GetParametersSize>{}, 30000, false)
                         ->value;
    for (int bytes : {size - 1, size})
    {
        IPCMemoryBuffer buffer("Back", peer.channel, bytes, false);
        std::memset(buffer.GetAddress(), 0x77, size_t(bytes));
        BufferName message;
        message.selector = GetParameters;
        MessageText::writeName(message.name, buffer.currentName());
        int const result =
            peer.proxy->callRemoteFunction<BufferName, SelectorAndValue<GetParametersResponse>>(message, 30000, false)->value;
        FilterParameters back;
        QString why;
        bool const read = FlattenedSettings::Read(
            QByteArray(static_cast<char const*>(buffer.GetAddress()), bytes), back, why);
        if (bytes < size && (result != -1 || static_cast<unsigned char*>(buffer.GetAddress())[0] != 0x77))
            peer.fail("settings were written past a small buffer");
        if (bytes == size && (result != 0 || !read || back.value(keys::Width).toDouble() != kWidth * 1.5 ||
                              !back.value(FourCharCode("NLnl")).toBool()))
            peer.fail("the settings did not come back: " + why.toStdString());
        // The enlargement's settings name no output sharpening: the
        // standalone default, "Screen (web)", fills it in.
        else if (bytes == size && (!back.contains(keys::OutputSharpeningMethod) ||
                                   back.value(keys::OutputSharpeningMethod).toInt() != 1))
            peer.fail("a key the host left out did not take its default");
    }
    // A setting kept by its name comes back as it went, not filled in, so
    // that it is still loaded from its file.
    FilterParameters named;
    named.insert(keys::SettingCategory, QStringLiteral("Portraits"));
    named.insert(keys::SettingUserMade, true);
    named.insert(keys::SettingName, QStringLiteral("Soft"));
    named.insert(FourCharCode("NLnl"), true);
    if (peer.sendSettings(FlattenedSettings::Write(named)) != 0)
        peer.fail("a setting kept by its name was refused");
    else
    {
        int const namedSize =
            peer.proxy
                ->callRemoteFunction<SelectorOnly<GetParametersSize>, SelectorAndValue<GetParametersSizeResponse>>(
                    SelectorOnly<GetParametersSize>{}, 30000, false)
                ->value;
        IPCMemoryBuffer buffer("Named", peer.channel, std::max(namedSize, 1), false);
        BufferName message;
        message.selector = GetParameters;
        MessageText::writeName(message.name, buffer.currentName());
        peer.proxy->callRemoteFunction<BufferName, SelectorAndValue<GetParametersResponse>>(message, 30000, false);
        FilterParameters back;
        QString why;
        FlattenedSettings::Read(QByteArray(static_cast<char const*>(buffer.GetAddress()), namedSize), back, why);
        if (back.keys() != named.keys())
            peer.fail("a setting kept by its name came back with " + std::to_string(back.size()) + " keys");
    }
    // Unknown selectors and short garbage do not stop it.
    peer.proxy->sendMessage(SelectorOnly<21>{});
    SelectorOnly<Ping> ping;
    peer.proxy->callRemoteFunction<SelectorOnly<Ping>, SelectorOnly<PingResponse>>(ping, 30000, false);
    return peer.endWithQuit();
}

int Unserved(Peer& peer)
{
    peer.begin(1.0);
    auto const answer = peer.proxy->callRemoteFunctionAnswering<SelectorAndValue<99>, SelectorAndValue<100>>(
        SelectorAndValue<99>{}, 100, 30000, false);
    if (answer->selector != 100 || answer->value != -1)
        peer.fail("request 99 was answered " + std::to_string(answer->selector) + " " + std::to_string(answer->value));
    peer.proxy->sendMessage(SelectorOnly<21>{});
    peer.proxy->sendMessage(SelectorOnly<RenderAll>{});
    if (!peer.serveUntil([&] { return !peer.finished.empty(); }, 120000))
        peer.fail("the render did not finish");
    else if (peer.finished[0] != 0)
        peer.fail("the render ended with " + std::to_string(peer.finished[0]));
    return peer.endWithQuit();
}

int MidRender(Peer& peer)
{
    peer.begin(4.0);
    peer.proxy->sendMessage(SelectorOnly<RenderAll>{});
    // A request owed an answer, sent as a call would send it, numbered: the
    // render takes it at its write, before which it reads the image this
    // program has not served yet. It waits for the render's end and is
    // answered with its number.
    constexpr uint32_t kQueuedCall = 4242;
    alignas(8) unsigned char slot[CallNumber::SlotSize] = {};
    SelectorOnly<GetParametersSize> const sizeRequest;
    std::memcpy(slot, &sizeRequest, sizeof(sizeRequest));
    CallNumber::stamp(slot, kQueuedCall);
    if (!peer.proxy->ownChannel()->timedSendRequest(slot, sizeof(slot), 10000))
        peer.fail("the numbered request could not be sent");
    if (!peer.serveUntil([&] { return peer.writes >= 1; }, 120000))
        peer.fail("the render wrote nothing");
    peer.proxy->sendMessage(SelectorOnly<ShowUI>{});
    peer.sendImage(kWidth, kHeight);
    peer.proxy->sendMessage(SelectorOnly<RenderAll>{});
    if (!peer.serveUntil([&] { return peer.finished.size() >= 2; }, 240000))
        peer.fail("the second render did not finish");
    std::size_t received = 0;
    std::memset(slot, 0, sizeof(slot));
    if (!peer.proxy->ownChannel()->timedReceiveResponse(slot, sizeof(slot), received, 10000))
        peer.fail("the request sent during the render was not answered");
    else if (reinterpret_cast<msgBase*>(slot)->enSelector != GetParametersSizeResponse ||
             CallNumber::read(slot) != kQueuedCall)
        peer.fail("the request sent during the render was answered with selector " +
                  std::to_string(reinterpret_cast<msgBase*>(slot)->enSelector) + ", number " +
                  std::to_string(CallNumber::read(slot)));
    // The first render's reads (6), its writes, its end; only then the
    // queued show's reads of the new image, and the second render.
    std::vector<std::string> const& e = peer.events;
    size_t const firstEnd = size_t(std::find(e.begin(), e.end(), "finished") - e.begin());
    for (size_t i = 0; i < firstEnd; ++i)
        if (e[i] == "read" && i > 6)
            peer.fail("a read was served during the render");
    if (std::count(e.begin() + long(firstEnd), e.end(), std::string("read")) != 6)
        peer.fail("the queued show did not read the new image");
    for (int result : peer.finished)
        if (result != 0)
            peer.fail("a render ended with " + std::to_string(result));
    return peer.endWithQuit();
}

int Detach(Peer& peer)
{
    peer.begin(1.0);
    QDir const shared(QString::fromStdString(IPCGetSharedMemoryDir()));
    QStringList const pattern{QStringLiteral("*%1*").arg(QString::fromStdString(peer.channel))};
    QStringList const before = shared.entryList(pattern, QDir::Files | QDir::System);
    // amplon3's own queues and its output buffer are there while it runs.
    if (before.filter(QString::number(peer.app)).isEmpty() || before.filter(QStringLiteral("OutData")).isEmpty())
        peer.fail("the shared objects of the channel were not found: " + before.join(' ').toStdString());
    peer.proxy->sendMessage(SelectorAndValue<Detaching>{Detaching, 1});
    int status = 0;
    for (int waited = 0; waited < 15000; waited += 50)
    {
        if (waitpid(peer.app, &status, WNOHANG) == peer.app)
        {
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                peer.fail("amplon3 did not end with 0 after the deadline");
            // Its own objects and the plug-in's channel, which it took over,
            // are gone.
            QStringList const left = shared.entryList(pattern, QDir::Files | QDir::System);
            for (QString const& name : left)
                peer.fail("left behind: " + name.toStdString());
            return peer.failures == 0 ? 0 : 1;
        }
        usleep(50000);
    }
    peer.fail("amplon3 did not end after detaching");
    kill(peer.app, SIGKILL);
    return 1;
}

int Die(Peer& peer)
{
    peer.begin(4.0);
    peer.dieAtWrite = true;
    peer.proxy->sendMessage(SelectorOnly<RenderAll>{});
    peer.serveUntil([] { return false; }, 120000);
    peer.fail("no write came");
    return 1;
}

// Makes its channel, says its name and opens the parent's, which the
// parent makes once it knows the name.
void ConnectToParent(Peer& peer)
{
    peer.channel = "amplontest" + std::to_string(getpid());
    peer.proxy = std::make_unique<PeerProxy>(peer.channel);
    std::printf("channel %s\n", peer.channel.c_str());
    std::fflush(stdout);
    for (int waited = 0;; waited += 20)
    {
        try
        {
            peer.proxy->connectTo(int(getppid()));
            return;
        }
        catch (std::exception const&)
        {
            if (waited > 30000)
                throw;
            usleep(20000);
        }
    }
}

int Strip(Peer& peer)
{
    ConnectToParent(peer);
    peer.installHandlers();
    bool quit = false;
    peer.proxy->mapSelectorToFunction(Quit, [&quit](msgBase*) { quit = true; });
    if (peer.masked)
        peer.proxy->mapSelectorToFunction(ReadScaledMaskPixels, [&peer](msgBase*) {
            peer.say("mask read");
            ReadMaskResponse answer;
            answer.maskPresent = 0;
            peer.proxy->sendResponse(answer);
        });
    Environment environment;
    environment.standalone = 1;
    environment.imagesMayBeRemoved = peer.imagesMayBeRemoved ? 1 : 0;
    peer.proxy->sendMessage(environment);
    if (peer.idOfHeight.empty())
    {
        peer.sendImage(kWidth, kHeight, 2, 1);
        peer.sendImage(kWidth, kHeight, 2, 2);
    }
    // In the order of their ids: the last is current at the show.
    std::map<int, int> heightOfId;
    for (auto const& [height, id] : peer.idOfHeight)
        heightOfId[id] = height;
    for (auto const& [id, height] : heightOfId)
        peer.sendImage(kWidth, height, 2, id);
    if (peer.sendSettings(Peer::Enlargement(2.0)) != 0)
        peer.fail("good settings were refused");
    peer.proxy->sendMessage(SelectorOnly<ShowUI>{});
    auto const quitOrRecolour = [&quit, &peer] {
        peer.serveRecolours();
        return quit;
    };
    if (!peer.serveUntil(quitOrRecolour, 240000))
        peer.fail("no quit came");
    return peer.failures == 0 ? 0 : 1;
}

// A host image of 100 x 80 whose selection is 20, 10 .. 70, 70, for a server
// in the parent process. With a mask it is 32768 (all selected) over every
// block asked; without one the host says there is none.
int Mask(Peer& peer, bool present)
{
    ConnectToParent(peer);
    bool quit = false;
    peer.proxy->mapSelectorToFunction(Quit, [&quit](msgBase*) { quit = true; });
    IPCMemoryBuffer shared{false};
    peer.proxy->mapSelectorToFunction(ReadScaledMaskPixels, [&peer, &shared, present](msgBase* m) {
        auto const& r = *reinterpret_cast<ReadMask const*>(m);
        ReadMaskResponse answer;
        answer.maskPresent = present ? 1 : 0;
        if (present)
        {
            if (r.newBuffer)
            {
                shared.setCurrentName(MessageText::readName(r.bufferName));
                shared.newBuffer();
            }
            if (r.bytesPerChannel != 2 || int64_t(r.rowBytes) * r.area.height() > shared.GetSize())
                peer.fail("a mask read asks for a layout the mask does not have");
            else
                for (int y = 0; y < r.area.height(); ++y)
                {
                    auto* row = reinterpret_cast<uint16_t*>(static_cast<char*>(shared.GetAddress()) +
                                                            int64_t(y) * r.rowBytes);
                    std::fill(row, row + r.area.width(), uint16_t(32768));
                }
        }
        peer.proxy->sendResponse(answer);
    });
    peer.proxy->sendMessage(Environment{});
    OneImage image;
    image.imageId = 1;
    image.bytesPerChannel = 2;
    image.hasMask = 1;
    image.hasSelection = 1;
    image.layerArea = image.documentArea = WireRect::fromLTRB(0, 0, 100, 80);
    image.selectionBounds = WireRect::fromLTRB(20, 10, 70, 70);
    peer.proxy->sendMessage(image);
    if (!peer.serveUntil([&quit] { return quit; }, 120000))
        peer.fail("no quit came");
    return peer.failures == 0 ? 0 : 1;
}

// The host's side of colour conversions, for a server in the parent process.
// A mute host takes the conversions and answers none; a late one answers a
// display correction only when the next conversion comes.
int Colours(Peer& peer, bool mute, bool lateCorrection)
{
    ConnectToParent(peer);
    bool quit = false;
    peer.proxy->mapSelectorToFunction(Quit, [&quit](msgBase*) { quit = true; });
    peer.proxy->mapSelectorToFunction(OnCancel, [&quit](msgBase*) {
        std::printf("cancelled\n");
        std::fflush(stdout);
        quit = true;
    });
    bool correctionOwed = false;
    if (lateCorrection)
        peer.proxy->mapSelectorToFunction(ColorCorrect, [&peer, &correctionOwed](msgBase*) {
            // After the first, the dialog is shown again.
            if (++peer.corrections == 1)
                peer.proxy->sendMessage(SelectorOnly<ShowUI>{});
            correctionOwed = true;
        });
    peer.proxy->mapSelectorToFunction(ConvertColor, [&peer, mute, &correctionOwed](msgBase* m) {
        if (mute)
            return;
        if (correctionOwed)
            peer.proxy->sendResponse(ColourCorrectionAnswer{});
        correctionOwed = false;
        Colour answer = *reinterpret_cast<Colour const*>(m);
        if (answer.sourceSpace == 0 && answer.targetSpace == 4)
        {
            uint16_t const grey = std::max({answer.colour[0], answer.colour[1], answer.colour[2]});
            std::fill(std::begin(answer.colour), std::end(answer.colour), uint16_t(0));
            answer.colour[0] = grey;
            answer.result = 0;
        }
        else
            answer.result = -1;
        peer.proxy->sendResponse(answer);
    });
    for (int waited = 0; !quit; waited += 20)
    {
        if (waited > 120000)
        {
            peer.fail("no quit came");
            return 1;
        }
        peer.proxy->checkAndServeOneRequest(20);
    }
    if (lateCorrection)
    {
        std::printf("corrections %d\n", peer.corrections);
        std::fflush(stdout);
    }
    return peer.failures == 0 ? 0 : 1;
}

// A client that lets the first correction time out, then detaches and
// comes back; the new client corrects.
int NewClient(Peer& peer)
{
    ConnectToParent(peer);
    bool quit = false;
    peer.proxy->mapSelectorToFunction(Quit, [&quit](msgBase*) { quit = true; });
    IPCMemoryBuffer source{false};
    peer.proxy->mapSelectorToFunction(ColorCorrect, [&peer, &source](msgBase* m) {
        auto const request = messageAs<ColourCorrection>(m);
        if (++peer.corrections == 1)
        {
            peer.proxy->sendMessage(SelectorAndValue<Detaching>{Detaching, 30});
            peer.proxy->sendMessage(SelectorOnly<HideUI>{});
            return;
        }
        if (!request.inPlace || request.pixelBytes < 3)
            peer.fail("only in-place corrections of three bytes a pixel are served here");
        else
        {
            if (request.openSourceAgain || !source.GetAddress())
            {
                source.setCurrentName(MessageText::readName(request.sourceName));
                source.newBuffer();
            }
            auto* rows = static_cast<unsigned char*>(source.GetAddress());
            int64_t const width = request.rect.right - request.rect.left;
            for (int64_t y = 0; y < request.rect.bottom - request.rect.top; ++y)
                for (int64_t x = 0; x < width; ++x)
                    for (int c = 0; c < 3; ++c)
                    {
                        unsigned char& v = rows[y * request.rowBytes + x * request.pixelBytes + c];
                        v = static_cast<unsigned char>(255 - v);
                    }
        }
        peer.proxy->sendResponse(ColourCorrectionAnswer{});
    });
    for (int waited = 0; !quit; waited += 20)
    {
        if (waited > 120000)
        {
            peer.fail("no quit came");
            return 1;
        }
        peer.proxy->checkAndServeOneRequest(20);
    }
    std::printf("corrections %d\n", peer.corrections);
    std::fflush(stdout);
    return peer.failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: %s MODE AMPLON3 STDERR_FILE\n", argv[0]);
        return 17;
    }
    std::string const mode = argv[1];
    Peer peer;
    try
    {
        if (mode == "colours" || mode == "mute" || mode == "latecorrection")
            return Colours(peer, mode == "mute", mode == "latecorrection");
        if (mode == "mask" || mode == "nomask")
            return Mask(peer, mode == "mask");
        if (mode == "newclient")
            return NewClient(peer);
        if (mode == "strip" || mode == "refusedread" || mode == "cmykstrip" || mode == "cmykrefused" ||
            mode == "greystrip" || mode == "stripedstrip" || mode == "silentstrip")
        {
            peer.striped = mode == "stripedstrip";
            peer.answersCorrection = mode != "silentstrip";
            peer.saysCorrections = !peer.answersCorrection;
            peer.refusedRead = mode == "refusedread" ? 2 : 0;
            peer.correctsColours = mode == "cmykstrip" || mode == "greystrip";
            peer.servesCorrection = mode != "cmykrefused";
            if (mode == "cmykstrip" || mode == "cmykrefused")
            {
                peer.colourModel = 2;
                peer.flat.assign(kInks, kInks + 4);
            }
            else if (mode == "greystrip")
            {
                peer.colourModel = 4;
                peer.flat.assign(1, kGrey);
            }
            return Strip(peer);
        }
        if (mode == "heldstrip" || mode == "refusedimage" || mode == "refusedremovable" || mode == "refusedonce" ||
            mode == "stripedheld" || mode == "maskedheld")
        {
            peer.striped = mode == "stripedheld";
            peer.masked = mode == "maskedheld";
            peer.idOfHeight = {{700, 1}, {650, 2}, {600, 3}};
            peer.refusedImage = mode == "heldstrip" || mode == "stripedheld" || mode == "maskedheld" ? 0 : 1;
            peer.imagesMayBeRemoved = mode == "refusedremovable" || mode == "refusedonce";
            peer.refusesOnce = mode == "refusedonce";
            return Strip(peer);
        }
        peer.servesCorrection = mode != "uncorrected";
        peer.answersCorrection = mode != "silent";
        peer.start(argv[2], argv[3]);
        if (mode == "show" || mode == "uncorrected" || mode == "silent")
            return Show(peer);
        if (mode == "malformed")
            return Malformed(peer);
        if (mode == "midrender")
            return MidRender(peer);
        if (mode == "detach")
            return Detach(peer);
        if (mode == "unserved")
            return Unserved(peer);
        if (mode == "die")
            return Die(peer);
    }
    catch (std::exception const& e)
    {
        std::fprintf(stderr, "peer: %s\n", e.what());
        if (peer.app > 0)
            kill(peer.app, SIGKILL);
        return 16;
    }
    std::fprintf(stderr, "peer: unknown mode %s\n", mode.c_str());
    return 17;
}
