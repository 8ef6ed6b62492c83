// Amplon 3's progressive preview over the real enlargement pipeline: a
// 12-megapixel JPEG enlarged 4x (16000 x 12000), shown fitted and at 1:1
// in a 1400 x 900 view. From a slider change: the first, third-resolution
// preview (goal: under 200 ms) and the full one (reported); the GUI
// thread's frame time meanwhile (p95, goal: 16 ms or less), and beside it
// the GUI thread's own CPU time in each frame, which the machine's load
// does not stretch (gui_cpu_p95_ms); a new change
// during the full pass stopping it (goal: under 50 ms). Beside them, in the
// same run, the floor: scaling the shown part of the source to the view.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <random>
#include <time.h>

#include "FrameTimes.h"
#include "GeneralFilter.h"
#include "ParameterKeys.h"
#include "Preview.h"
#include "PreviewView.h"
#include "ScaleBuffer.h"
#include "StandaloneHostAdapter.h"

using namespace amplon;

namespace {

QTemporaryDir& Home()
{
    static QTemporaryDir home;
    return home;
}

QString Photo12MP()
{
    QString const path = Home().filePath(QStringLiteral("photo.jpg"));
    if (QFile::exists(path))
        return path;
    QImage image(4000, 3000, QImage::Format_RGB888);
    std::mt19937 random(7);
    for (int y = 0; y < image.height(); ++y)
    {
        uchar* p = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x, p += 3)
        {
            int const base = ((x / 60) ^ (y / 60)) & 1 ? 190 : 70;
            p[0] = uchar(base + random() % 24);
            p[1] = uchar(base / 2 + x % 64);
            p[2] = uchar(255 - base);
        }
    }
    image.save(path, "JPEG", 90);
    return path;
}

// Waits in the event loop, asleep between events, as the window does: a
// busy loop would make the GUI thread's CPU time meaningless.
bool Wait(std::function<bool()> const& done, int limitMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    check.setTimerType(Qt::PreciseTimer);
    check.setInterval(2);
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (done() || clock.elapsed() > limitMs)
            loop.quit();
    });
    check.start();
    loop.exec();
    return done();
}

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// The adapter with the photograph, the general filter set to 16000 x 12000
// and the preview in its view, as the window holds them.
struct PreviewWindow
{
    PreviewWindow()
    {
        general.reset(createGeneralFilter(&adapter));
        adapter.addFiles({Photo12MP()});
        adapter.setCurrentImage(adapter.imageIDs().first(), true);
        bool pyramid = false;
        QObject::connect(&adapter, &IHostAdapter::ImagePyramidDone, [&pyramid] { pyramid = true; });
        Wait([&] { return pyramid; }, 30000);
        general->parameters.insert(keys::Width, 16000.0);
        general->parameters.insert(keys::Height, 12000.0);
        scene = std::make_unique<Preview>(nullptr, &adapter);
        view = std::make_unique<PreviewView>(&adapter, scene.get());
        QObject::connect(view.get(), &PreviewView::geometryChanged, scene.get(), &Preview::RunFilterStep1);
        view->resize(1400, 900);
        view->show();
        Wait([&] { return !view->fitPending(); });
    }
    void zoom(bool oneToOne)
    {
        if (oneToOne)
        {
            view->setZoomLevel(1.0);
            view->recenterView(0.5, 0.5);
        }
        else
            view->ZoomFit();
        Wait([&] { return !scene->renderer.isBusy(); });
        QApplication::processEvents();
    }

    StandaloneHostAdapter adapter;
    std::unique_ptr<GeneralFilter> general;
    std::unique_ptr<Preview> scene;
    std::unique_ptr<PreviewView> view;
};

// Made at first use, gone before the application (its widgets need it).
std::unique_ptr<PreviewWindow>& WindowSlot()
{
    static std::unique_ptr<PreviewWindow> window;
    return window;
}

PreviewWindow& Window()
{
    if (!WindowSlot())
        WindowSlot() = std::make_unique<PreviewWindow>();
    return *WindowSlot();
}

// A slider step: a new sharpening amount, then the window's first step.
void SliderChange(PreviewWindow& w, int step)
{
    w.general->parameters.insert(keys::SharpenAmount, 20 + step % 60);
    w.scene->RunFilterStep1();
}

void SliderToPreview(benchmark::State& state)
{
    PreviewWindow& w = Window();
    w.zoom(state.range(0) == 1);
    std::vector<double> coarse, full, frames, frameWork;
    int step = 0;
    for (auto _ : state)
    {
        bool lowDone = false, fullDone = false;
        auto const a = QObject::connect(&w.scene->renderer.lowResTile, &PreviewTile::processDone, [&] { lowDone = true; });
        auto const b = QObject::connect(&w.scene->renderer, &TileRenderer::FullResCompleted, [&] { fullDone = true; });
        // The GUI thread's frames while the passes run: the gaps between
        // the ticks of a 16 ms timer, each a frame the user could see.
        QElapsedTimer frameClock;
        frameClock.start();
        double frameCpu = ThreadCpuMs();
        QTimer ticker;
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(16);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            frames.push_back(elapsedMs(frameClock));
            frameClock.restart();
            double const cpu = ThreadCpuMs();
            frameWork.push_back(cpu - frameCpu);
            frameCpu = cpu;
        });
        ticker.start();
        QElapsedTimer clock;
        clock.start();
        SliderChange(w, ++step);
        Wait([&] { return lowDone; });
        coarse.push_back(elapsedMs(clock));
        Wait([&] { return fullDone; });
        full.push_back(elapsedMs(clock));
        ticker.stop();
        QObject::disconnect(a);
        QObject::disconnect(b);
    }
    std::sort(coarse.begin(), coarse.end());
    std::sort(full.begin(), full.end());
    state.counters["coarse_ms"] = coarse[coarse.size() / 2];
    state.counters["full_ms"] = full[full.size() / 2];
    reportP95(state, frames);
    std::sort(frameWork.begin(), frameWork.end());
    if (!frameWork.empty())
        state.counters["gui_cpu_p95_ms"] = frameWork[std::min(frameWork.size() - 1, size_t(frameWork.size() * 0.95))];
}

// A new change while the full pass runs: how long until its tasks stopped.
void AbortAfterNewChange(benchmark::State& state)
{
    PreviewWindow& w = Window();
    w.zoom(true);
    std::vector<double> stops;
    int step = 0;
    for (auto _ : state)
    {
        SliderChange(w, ++step);
        Wait([&] { return w.scene->renderer.fullResTile.isBusy(); });
        QElapsedTimer clock;
        clock.start();
        SliderChange(w, ++step);
        Wait([&] { return !w.scene->renderer.fullResTile.isBusy() || w.scene->renderer.lowResTile.isBusy(); });
        stops.push_back(elapsedMs(clock));
        Wait([&] { return !w.scene->renderer.isBusy(); });
    }
    reportP95(state, stops);
}

// The floor: the shown part of the source scaled to the view's pixels.
void ScaleShownSourceToView(benchmark::State& state)
{
    PreviewWindow& w = Window();
    PixelOrganization const organization = w.adapter.inputPixelOrganization();
    for (auto _ : state)
    {
        Image<unsigned char> out(organization, IntRect(0, 0, 1400, 900));
        BFResult const r = w.adapter.readScaledInputPixels(out, Vector2<int>(1200, 900));
        benchmark::DoNotOptimize(r.code);
    }
}

} // namespace

BENCHMARK(SliderToPreview)->ArgName("one_to_one")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(AbortAfterNewChange)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(ScaleShownSourceToView)->Unit(benchmark::kMillisecond)->Iterations(8);

int main(int argc, char** argv)
{
    qputenv("HOME", Home().path().toLocal8Bit());
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName("AmplonBench");
    QCoreApplication::setApplicationName("amplon3");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    WindowSlot().reset();
    return 0;
}
