// What a user feels of the tone curve: one frame of a point drag (the mouse
// move, the channel text reported, the spline solved again and the control
// painted) beside a frame that only paints the same control. Both report
// their 95th percentile in milliseconds as p95_ms; a frame has 16 ms.
#include "BenchHome.h"
#include "FrameTimes.h"
#include "CurveCanvas.h"
#include "StyleManager.h"
#include "ToneCurveControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMouseEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

// A composite curve of 24 points with contrast, and three modified colour
// channels drawn beneath it: the most a frame paints.
struct Curve
{
    Curve()
        : control(false)
    {
        for (int c = 0; c < 4; ++c)
            for (int i = 1; i < (c == 0 ? 23 : 6); ++i)
                control.data().setPoint(c, float(i) / (c == 0 ? 23.0f : 6.0f), float(i % 5) / 5.0f);
        control.data().setSliders(0, 0.2f, 0.4f, -0.3f, 0.1f);
        QObject::connect(&control, &ParameterControl::ValueChanged,
                         [this](int, const QVariant& value) { reported = value.toString(); });
        control.show();
        QCoreApplication::processEvents();
        frame = QImage(control.size(), QImage::Format_ARGB32_Premultiplied);
    }

    void mouse(QEvent::Type type, QPoint p, Qt::MouseButtons held)
    {
        CurveCanvas* canvas = control.canvas();
        QMouseEvent event(type, p, canvas->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          held, Qt::NoModifier);
        QApplication::sendEvent(canvas, &event);
    }

    ToneCurveControl control;
    QString reported;
    QImage frame;
};

void BM_CurveDragFrame(benchmark::State& state)
{
    Curve curve;
    std::vector<double> times;
    curve.mouse(QEvent::MouseButtonPress, QPoint(115, 60), Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // Up and down within one column gap, so the point never meets another.
        curve.mouse(QEvent::MouseMove, QPoint(115, 40 + (step++ % 120)), Qt::LeftButton);
        QCoreApplication::processEvents();
        curve.control.render(&curve.frame);
        times.push_back(elapsedMs(clock));
    }
    curve.mouse(QEvent::MouseButtonRelease, QPoint(115, 60), Qt::NoButton);
    benchmark::DoNotOptimize(curve.reported);
    reportP95(state, times);
}
BENCHMARK(BM_CurveDragFrame)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_StillCurveFrame_Reference(benchmark::State& state)
{
    Curve curve;
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        curve.control.update();
        QCoreApplication::processEvents();
        curve.control.render(&curve.frame);
        times.push_back(elapsedMs(clock));
    }
    reportP95(state, times);
}
BENCHMARK(BM_StillCurveFrame_Reference)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QApplication application(argc, argv);
    home.settle();
    {
        StyleManager style(home.path());
        application.setStyleSheet(style.styleSheet());
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
