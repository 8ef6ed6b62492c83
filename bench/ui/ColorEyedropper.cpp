// What a user feels of the colour eyedropper: each pointer move while
// picking reads the screen under the pointer and shows it in the swatch. On
// a 3840 x 2160 screen of a private X server (Xvfb) under a window that
// covers most of it, each move is timed from the motion event to the
// swatch repainted with the colour read. Beside it in the same run, the bare
// 1 x 1 read of the screen at the same points. Each reports its 95th
// percentile in milliseconds as p95_ms. Run it again with QT_SCALE_FACTOR=2
// for a screen of two device pixels per logical one.
#include "ColorControl.h"
#include "ColorControlSwatch.h"
#include "BenchHome.h"
#include "Percentile95.h"
#include "XvfbServer.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QLinearGradient>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// Started while the program's statics are made, before the application.
std::unique_ptr<XvfbServer>& server()
{
    static std::unique_ptr<XvfbServer> running = [] {
        auto started = std::make_unique<XvfbServer>(std::vector<XvfbServer::Screen>{{3840, 2160}});
        if (started->running())
            qputenv("DISPLAY", QByteArray::fromStdString(started->display()));
        return started;
    }();
    return running;
}

[[maybe_unused]] const bool started = (server(), true);

// A window of many colours over most of the screen, so that reads differ.
struct Picture : QWidget
{
    Picture()
    {
        setWindowFlags(Qt::FramelessWindowHint);
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        setGeometry(screen.adjusted(40, 40, -40, -40));
        show();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        QLinearGradient gradient(0, 0, width(), height());
        gradient.setColorAt(0, QColor(40, 90, 160));
        gradient.setColorAt(0.5, QColor(200, 40, 90));
        gradient.setColorAt(1, QColor(230, 190, 90));
        painter.fillRect(rect(), gradient);
    }
};

// Points along a diagonal of the window, a step apart.
QPoint pointAt(const QWidget& window, int step)
{
    const int k = step % 400;
    return window.geometry().topLeft() + QPoint(40 + k * (window.width() - 80) / 400,
                                                40 + k * (window.height() - 80) / 400);
}

bool ready(benchmark::State& state)
{
    if (!server()->running() || QGuiApplication::platformName() != QStringLiteral("xcb")) {
        state.SkipWithError("Xvfb could not be started");
        return false;
    }
    return true;
}

void BM_EyedropperMove(benchmark::State& state)
{
    if (!ready(state))
        return;
    Picture picture;
    ColorControl control(0, QStringLiteral("Dye"), QString(), true);
    control.show();
    QApplication::processEvents();
    QAction* eyedropper = nullptr;
    for (QAction* action : control.buildMenu()->actions())
        if (action->text() == QStringLiteral("Eyedropper"))
            eyedropper = action;
    if (!eyedropper) {
        state.SkipWithError("the screen is not readable here");
        return;
    }
    eyedropper->trigger();
    std::vector<double> times;
    int step = 0;
    int missed = 0;
    for (auto _ : state) {
        // The pointer is where X put it; the motion event reports it.
        const QPoint at = pointAt(picture, step++);
        QCursor::setPos(at);
        const QPoint local = picture.mapFromGlobal(at);
        QElapsedTimer clock;
        clock.start();
        QMouseEvent move(QEvent::MouseMove, local, at, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&picture, &move);
        control.swatch()->repaint();
        times.push_back(elapsedMs(clock));
        // The swatch shows what is on the screen there.
        const std::optional<QRgb> there = ColorControl::screenColorAt(at.x(), at.y());
        missed += !there || control.swatch()->color().toQColor() != QColor(*there);
    }
    // Moves after which the swatch did not show the screen's colour there.
    state.counters["missed"] = missed;
    control.cancelPicking();
    reportP95(state, times);
}
BENCHMARK(BM_EyedropperMove)->Unit(benchmark::kMillisecond)->Iterations(400);

void BM_ScreenRead_Reference(benchmark::State& state)
{
    if (!ready(state))
        return;
    Picture picture;
    QApplication::processEvents();
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        const QPoint at = pointAt(picture, step++);
        QElapsedTimer clock;
        clock.start();
        QPixmap read = QGuiApplication::primaryScreen()->grabWindow(0, at.x(), at.y(), 1, 1);
        benchmark::DoNotOptimize(read);
        times.push_back(elapsedMs(clock));
    }
    reportP95(state, times);
}
BENCHMARK(BM_ScreenRead_Reference)->Unit(benchmark::kMillisecond)->Iterations(400);

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    // The home is the bench's own, the screen the X server's.
    if (server()->running())
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication application(argc, argv);
    home.settle();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
