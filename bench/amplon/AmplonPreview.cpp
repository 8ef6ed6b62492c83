// Amplon 3's progressive preview over the real enlargement pipeline: a
// 12-megapixel JPEG enlarged 4x (16000 x 12000), shown fitted and at 1:1
// in a 1400 x 900 view. From a slider change: the first, third-resolution
// preview (goal: under 200 ms) and the full one (reported); a new change
// during the full pass stopping it (goal: under 50 ms); and the GUI
// thread's frames (goal: 16 ms or less), while those passes run and while
// the slider is dragged at 60 steps a second. Beside them, in the same
// run, the floor: scaling the shown part of the source to the view, and
// the same frames with nothing to show. And the batch strip of 500
// photographs scrolled along, its frames measured alike. And the frames
// while the view is panned or zoomed at 1:1. And a new source at 1:1 asked
// for on the GUI thread and reduced on the pool, beside the host's read.
//
// A frame is a tick of a 60 Hz timer: the drag's step, if any, then a
// repaint of the view, as a display refresh shows it. Between one frame's
// end and the next, the GUI thread either waited for events in its event
// loop (the time the loop spent in poll(), timed through the GLib main
// context the loop runs on) or it was busy: working, waiting for a CPU
// under load, or blocked on anything else (a worker, a file). Per frame:
// - p95_ms: its busy time, the wall time the frame cost; over 16 ms the
//   GUI thread misses frames;
// - gui_cpu_p95_ms: its own CPU time alone (the thread's CPU clock), which
//   the machine's load does not stretch;
// - max_ms, gui_cpu_max_ms: the same for the longest frame, which a p95
//   leaves out once a pass takes enough frames;
// - cpu_wait_p95_ms: the time the GUI thread was runnable but had no CPU
//   (the kernel's /proc/thread-self/schedstat), most of it after the
//   timer woke it, inside the loop's wait: the load's share, reported
//   beside the frame's own cost and not in it;
// - gap_p95_ms: the raw interval between frame ends. It holds the timer's
//   16 ms period and its lateness (the event loop wakes in whole
//   milliseconds, later under load) whatever the work, so an idle view
//   shows 17 ms or more (IdleFrames): it is reported, never the goal.

#include <benchmark/benchmark.h>
#include <glib.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QImage>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <functional>
#include <memory>
#include <random>
#include <time.h>

#include "FrameTimes.h"
#include "GeneralFilter.h"
#include "MultipleThumbnailsWidget.h"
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

// The calling thread's time runnable without a CPU so far (the kernel
// brings it up to date whenever the thread gets one, so it is exact for
// the running thread); 0 without the scheduler's statistics.
double ThreadCpuWaitMs()
{
    QFile file(QStringLiteral("/proc/thread-self/schedstat"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QList<QByteArray> const fields = file.readAll().simplified().split(' ');
    return fields.size() >= 2 ? fields[1].toDouble() / 1e6 : 0;
}

// The time the GUI thread's event loop has spent in poll(), waiting for
// events: GLib's poll, wrapped.
struct LoopWaits
{
    static double& totalMs()
    {
        static double total = 0;
        return total;
    }
    static GPollFunc& original()
    {
        static GPollFunc poll = nullptr;
        return poll;
    }
    static gint timedPoll(GPollFD* fds, guint count, gint timeout)
    {
        QElapsedTimer clock;
        clock.start();
        gint const result = original()(fds, count, timeout);
        totalMs() += elapsedMs(clock);
        return result;
    }
    // Called once, on the GUI thread, with its event loop on GLib's default
    // context.
    static void install()
    {
        if (original())
            return;
        QByteArray const dispatcher = QAbstractEventDispatcher::instance()->metaObject()->className();
        if (!dispatcher.contains("Glib"))
            qFatal("The frame figures time the GLib event loop's waits; this loop is %s.", dispatcher.constData());
        GMainContext* context = g_main_context_default();
        original() = g_main_context_get_poll_func(context);
        g_main_context_set_poll_func(context, &LoopWaits::timedPoll);
    }
};

double Percentile95(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[std::min(values.size() - 1, size_t(values.size() * 0.95))];
}

// The GUI thread's frames at 60 Hz (see the top of this file).
class FrameMeter
{
public:
    explicit FrameMeter(QWidget* shown, std::function<void()> frameStep = {}) : view(shown), step(std::move(frameStep))
    {
        ticker.setTimerType(Qt::PreciseTimer);
        ticker.setInterval(16);
        QObject::connect(&ticker, &QTimer::timeout, [this] { frame(); });
    }
    void start()
    {
        LoopWaits::install();
        clock.start();
        lastEnd = 0;
        lastCpu = ThreadCpuMs();
        lastWaits = LoopWaits::totalMs();
        lastCpuWait = ThreadCpuWaitMs();
        ticker.start();
    }
    void stop() { ticker.stop(); }
    // Runs the event loop for count more frames.
    void runFor(int count)
    {
        int const until = frames() + count;
        start();
        Wait([&] { return frames() >= until; });
        stop();
    }
    int frames() const { return int(busy.size()); }
    void report(benchmark::State& state) const
    {
        state.counters["p95_ms"] = Percentile95(busy);
        state.counters["gui_cpu_p95_ms"] = Percentile95(cpu);
        state.counters["gap_p95_ms"] = Percentile95(gaps);
        state.counters["cpu_wait_p95_ms"] = Percentile95(cpuWaits);
        // The longest frames as well: a p95 over more frames (a slower
        // pass under load) can hide the few long ones a user still sees.
        state.counters["max_ms"] = busy.empty() ? 0 : *std::max_element(busy.begin(), busy.end());
        state.counters["gui_cpu_max_ms"] = cpu.empty() ? 0 : *std::max_element(cpu.begin(), cpu.end());
    }

private:
    void frame()
    {
        if (step)
            step();
        view->repaint();
        double const end = elapsedMs(clock);
        double const cpuNow = ThreadCpuMs(), waitsNow = LoopWaits::totalMs(), cpuWaitNow = ThreadCpuWaitMs();
        gaps.push_back(end - lastEnd);
        cpuWaits.push_back(cpuWaitNow - lastCpuWait);
        lastCpuWait = cpuWaitNow;
        busy.push_back(end - lastEnd - (waitsNow - lastWaits));
        cpu.push_back(cpuNow - lastCpu);
        lastEnd = end;
        lastCpu = cpuNow;
        lastWaits = waitsNow;
    }

    QWidget* view;
    std::function<void()> step;
    QTimer ticker;
    QElapsedTimer clock;
    double lastEnd = 0, lastCpu = 0, lastWaits = 0, lastCpuWait = 0;
    std::vector<double> busy, cpu, gaps, cpuWaits;
};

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
        general->currentParameters.insert(keys::Width, 16000.0);
        general->currentParameters.insert(keys::Height, 12000.0);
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
    w.general->currentParameters.insert(keys::SharpenAmount, 20 + step % 60);
    w.scene->RunFilterStep1();
}

void SliderToPreview(benchmark::State& state)
{
    PreviewWindow& w = Window();
    w.zoom(state.range(0) == 1);
    std::vector<double> coarse, full;
    FrameMeter frames(w.view->viewport());
    int step = 0;
    for (auto _ : state)
    {
        bool lowDone = false, fullDone = false;
        auto const a = QObject::connect(&w.scene->renderer.lowResTile, &PreviewTile::processDone, [&] { lowDone = true; });
        auto const b = QObject::connect(&w.scene->renderer, &TileRenderer::FullResCompleted, [&] { fullDone = true; });
        frames.start();
        QElapsedTimer clock;
        clock.start();
        SliderChange(w, ++step);
        Wait([&] { return lowDone; });
        coarse.push_back(elapsedMs(clock));
        Wait([&] { return fullDone; });
        full.push_back(elapsedMs(clock));
        frames.stop();
        QObject::disconnect(a);
        QObject::disconnect(b);
    }
    std::sort(coarse.begin(), coarse.end());
    std::sort(full.begin(), full.end());
    state.counters["coarse_ms"] = coarse[coarse.size() / 2];
    state.counters["full_ms"] = full[full.size() / 2];
    frames.report(state);
}

// The slider dragged for two seconds, a step each frame: each step stops
// the pass under way and starts a coarse one. Also how many coarse
// previews a second reached the view meanwhile.
void SliderDrag(benchmark::State& state)
{
    PreviewWindow& w = Window();
    w.zoom(state.range(0) == 1);
    int step = 0, shown = 0;
    auto const counted = QObject::connect(&w.scene->renderer.lowResTile, &PreviewTile::processDone, [&] { ++shown; });
    FrameMeter frames(w.view->viewport(), [&] { SliderChange(w, ++step); });
    int const steps = 120;
    QElapsedTimer dragged;
    qint64 dragMs = 0;
    for (auto _ : state)
    {
        QEventLoop loop;
        QTimer end;
        end.setTimerType(Qt::PreciseTimer);
        end.setInterval(1);
        int const last = step + steps;
        QObject::connect(&end, &QTimer::timeout, [&] {
            if (step >= last)
                loop.quit();
        });
        dragged.restart();
        frames.start();
        end.start();
        loop.exec();
        frames.stop();
        end.stop();
        dragMs += dragged.elapsed();
        // Not timed: the full preview after the drag.
        state.PauseTiming();
        Wait([&] { return !w.scene->renderer.isBusy(); });
        state.ResumeTiming();
    }
    QObject::disconnect(counted);
    frames.report(state);
    state.counters["coarse_per_s"] = dragMs > 0 ? 1000.0 * shown / dragMs : 0;
}

// The floor of the frame figures: the same frames over a preview with
// nothing to render.
void IdleFrames(benchmark::State& state)
{
    PreviewWindow& w = Window();
    w.zoom(false);
    FrameMeter frames(w.view->viewport());
    for (auto _ : state)
        frames.runFor(60);
    frames.report(state);
}

// The batch strip over 500 photographs, 1400 pixels wide, scrolled by a
// turning wheel, a notch each frame, back again from either end: its
// frames, as above.
void StripScrolling(benchmark::State& state)
{
    MultipleThumbnailsWidget strip(nullptr, 50);
    strip.resize(1400, 110);
    QImage picture(300, 200, QImage::Format_RGB888);
    picture.fill(QColor(90, 120, 150));
    for (int i = 0; i < 500; ++i)
        strip.addImage(i, picture, QStringLiteral("photo %1.jpg").arg(i), QString());
    strip.show();
    Wait([] { return false; }, 200);
    QScrollBar* bar = strip.horizontalScrollBar();
    int notch = -120, moved = 0;
    FrameMeter frames(strip.viewport(), [&] {
        if ((notch < 0 && bar->value() >= strip.upperScrollLimit()) ||
            (notch > 0 && bar->value() <= strip.lowerScrollLimit()))
            notch = -notch;
        int const before = bar->value();
        QPointF const at(700, 50);
        QWheelEvent wheel(at, strip.viewport()->mapToGlobal(at.toPoint()), QPoint(), QPoint(0, notch), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(strip.viewport(), &wheel);
        moved += std::abs(bar->value() - before);
    });
    for (auto _ : state)
        frames.runFor(120);
    frames.report(state);
    // How far the wheel moved the strip, in pixels a frame.
    state.counters["px_per_frame"] = frames.frames() > 0 ? double(moved) / frames.frames() : 0;
    state.counters["strip_px"] = strip.upperScrollLimit() - strip.lowerScrollLimit();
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

// The view moved at 1:1 for two seconds, a step each frame: panned 24
// pixels (one_to_one 1) or zoomed between 1:1 and 1:2 every eighth frame
// (0). Each step changes the view, so a paint has no pixmap of its own yet:
// its frames, as above.
void PanAndZoom(benchmark::State& state)
{
    PreviewWindow& w = Window();
    w.zoom(true);
    bool const pan = state.range(0) == 1;
    QScrollBar* bar = w.view->horizontalScrollBar();
    int frame = 0, direction = 24;
    FrameMeter frames(w.view->viewport(), [&] {
        ++frame;
        if (pan)
        {
            if (bar->value() + direction > bar->maximum() || bar->value() + direction < bar->minimum())
                direction = -direction;
            bar->setValue(bar->value() + direction);
        }
        else if (frame % 8 == 0)
            w.view->setZoomLevel(frame % 16 == 0 ? 1.0 : 0.5);
    });
    for (auto _ : state)
    {
        frames.runFor(120);
        state.PauseTiming();
        Wait([&] { return !w.scene->renderer.isBusy(); });
        state.ResumeTiming();
    }
    frames.report(state);
}

// A new source for the full tile at 1:1 (the whole photograph): the GUI
// thread's time to ask for it (gui_ms), the reduction running on the pool
// (ready_ms, until the tile holds it), beside the reference in the same
// run: the host's own read at that size on the calling thread (host_ms),
// which the tile made on the GUI thread before.
void SourceOffTheGuiThread(benchmark::State& state)
{
    PreviewWindow& w = Window();
    w.zoom(true);
    PreviewTile& tile = w.scene->renderer.fullResTile;
    IntRect const area = tile.sourceArea();
    std::vector<double> gui, ready, host;
    for (auto _ : state)
    {
        Image<unsigned char> out(w.adapter.inputPixelOrganization(), area);
        QElapsedTimer clock;
        clock.start();
        int const r = w.adapter.readScaledInputPixelsFromPyramid(out, area.Size(), true);
        host.push_back(elapsedMs(clock));
        benchmark::DoNotOptimize(r);
        tile.invalidateSource();
        clock.restart();
        tile.refreshSource();
        gui.push_back(elapsedMs(clock));
        Wait([&] { return !tile.sourceDirty(); });
        ready.push_back(elapsedMs(clock));
    }
    auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["gui_ms"] = median(gui);
    state.counters["ready_ms"] = median(ready);
    state.counters["host_ms"] = median(host);
    state.counters["source_mp"] = double(area.Width()) * area.Height() / 1e6;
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
BENCHMARK(SliderDrag)->ArgName("one_to_one")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(IdleFrames)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(StripScrolling)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(AbortAfterNewChange)->Unit(benchmark::kMillisecond)->Iterations(8);
BENCHMARK(PanAndZoom)->ArgName("pan")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(SourceOffTheGuiThread)->Unit(benchmark::kMillisecond)->Iterations(8);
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
