// From the plug-in's msgShowUI to the shown dialog for a 100-megapixel
// 16-bit host image (10000 x 10000): the whole image crosses from a peer
// process in 500 x 500 blocks, is made 8-bit, and the dialog is shown.
// Goal: under 3 s. Beside it, in the same run, one plain copy of the same
// 600 MB, the floor of any transfer. The window's own part on the GUI
// thread (window_ms) and the time until its crop preview's picture came
// (picture_ms) are counted apart.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QtEndian>

#include <csignal>
#include <cstring>
#include <memory>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "AmplonDialog.h"
#include "AmplonPluginMessages.h"
#include "CropPreview.h"
#include "GeneralFilter.h"
#include "IPCMemoryBuffer.h"
#include "MessageText.h"
#include "ProxyBase.h"
#include "RemoteHostAdapter.h"

using namespace amplon;
using namespace amplon::plugin;

namespace {

constexpr int kSide = 10000;

class PeerProxy : public ProxyBase
{
public:
    explicit PeerProxy(std::string const& channel) : ProxyBase(channel, 0) { createOwnChannel(processId()); }
    void connectTo(int pid)
    {
        setPeerProcessId(pid);
        openPeerChannel();
    }
};

// The child: the host plug-in. On every byte from the pipe it sends the
// image again (which empties the application's cache) and msgShowUI; all the
// while it serves the block reads, and refuses what else the dialog asks
// (the display correction) as a host without it. It ends when the pipe
// closes.
[[noreturn]] void RunPeer(std::string const& channel, int go, int ready, pid_t app)
{
    PeerProxy proxy(channel);
    char const one = 1;
    (void)!write(ready, &one, 1);
    proxy.callRemoteFunction<SelectorOnly<Ping>, SelectorOnly<PingResponse>>(SelectorOnly<Ping>{}, 60000, false);
    proxy.connectTo(app);
    IPCMemoryBuffer input(false);
    proxy.mapSelectorToFunction(ReadScaledInputPixels, [&](msgBase* m) {
        auto const& r = *reinterpret_cast<ReadInput const*>(m);
        if (r.newBuffer)
        {
            input.setCurrentName(MessageText::readName(r.bufferName));
            input.newBuffer();
        }
        // The host's own copy into the shared block.
        for (int y = 0; y < r.area.height(); ++y)
            std::memset(static_cast<char*>(input.GetAddress()) + int64_t(y) * r.rowBytes, 0x40,
                        size_t(r.area.width()) * 6);
        proxy.sendResponse(SelectorAndValue<ReadScaledInputPixelsResponse>{});
    });
    proxy.answerUnknownRequests(olderAnswerSelectorOf);
    proxy.sendMessage(Environment{});
    for (;;)
    {
        pollfd command{go, POLLIN, 0};
        if (poll(&command, 1, 0) > 0)
        {
            char byte = 0;
            if (read(go, &byte, 1) != 1)
                break;
            OneImage image;
            image.bytesPerChannel = 2;
            image.layerArea = image.documentArea = image.selectionBounds = WireRect::fromLTRB(0, 0, kSide, kSide);
            proxy.sendMessage(image);
            proxy.sendMessage(SelectorOnly<ShowUI>{});
        }
        proxy.checkAndServeOneRequest(20);
    }
    _exit(0);
}

void ShowToDialog(benchmark::State& state)
{
    std::string const channel = "amplonbench" + std::to_string(getpid());
    int go[2], ready[2];
    if (pipe(go) != 0 || pipe(ready) != 0)
    {
        state.SkipWithError("no pipe");
        return;
    }
    pid_t const app = getpid();
    pid_t const peer = fork();
    if (peer == 0)
        RunPeer(channel, go[0], ready[1], app);
    char byte = 0;
    (void)!read(ready[0], &byte, 1);
    double windowMs = 0.0, pictureMs = 0.0;
    {
        RemoteHostAdapter adapter(QString::fromStdString(channel), int(peer));
        std::unique_ptr<GeneralFilter> filter(createGeneralFilter(&adapter));
        int shown = 0;
        QObject::connect(&adapter, &IHostAdapter::showUI, [&] { ++shown; });
        for (auto _ : state)
        {
            int const before = shown;
            (void)!write(go[1], &byte, 1);
            while (shown == before)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // The window's own part on the GUI thread, and until its crop
            // preview has its picture (scaled from the host's pixels).
            QElapsedTimer window;
            window.start();
            AmplonDialog dialog;
            dialog.prepareToShow();
            dialog.show();
            QCoreApplication::processEvents();
            windowMs += double(window.elapsed());
            while (!dialog.cropPreview->hasPicture() && window.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            pictureMs += double(window.elapsed());
        }
    }
    state.counters["window_ms"] = benchmark::Counter(windowMs, benchmark::Counter::kAvgIterations);
    state.counters["picture_ms"] = benchmark::Counter(pictureMs, benchmark::Counter::kAvgIterations);
    close(go[1]);
    kill(peer, SIGTERM);
    waitpid(peer, nullptr, 0);
}

void PlainCopyOfTheImage(benchmark::State& state)
{
    size_t const bytes = size_t(kSide) * kSide * 6;
    std::unique_ptr<char[]> from(new char[bytes]), to(new char[bytes]);
    std::memset(from.get(), 0x40, bytes);
    for (auto _ : state)
    {
        std::memcpy(to.get(), from.get(), bytes);
        benchmark::DoNotOptimize(to.get());
    }
}

} // namespace

BENCHMARK(ShowToDialog)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PlainCopyOfTheImage)->Unit(benchmark::kMillisecond)->Iterations(3);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
