// The split toning preview of a 300-pixel bar: from asking for a render to
// the toned row on screen, rendered off the GUI thread by the control's
// worker (goal under 5 ms), beside the bare toning of the same row on the
// calling thread. Both report their 95th percentile as p95_ms.
#include "GuiBenchMain.h"
#include "FrameTimes.h"
#include "ColorSplitToning.h"
#include "FourCharCode.h"
#include "SplitToning.h"
#include "SplitToningBar.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

void BM_SplitToningPreview300(benchmark::State& state)
{
    SplitToning control;
    control.resize(320, 120);
    control.show();
    control.SetValueWithKey(fourCharCode("BW1s"), 70);
    control.SetValueWithKey(fourCharCode("BW1c"), QStringLiteral("RGB: 252 202 0 "));
    control.SetValueWithKey(fourCharCode("BW2s"), 60);
    control.SetValueWithKey(fourCharCode("BW2c"), QStringLiteral("RGB: 0 0 160 "));
    while (control.isBusy() || control.rendersStarted() == 0)
        QCoreApplication::processEvents();
    std::vector<double> times;
    int position = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        control.SetValueWithKey(fourCharCode("BW1p"), 50 + (position++ % 50));
        control.startGradientUpdate();
        while (control.isBusy())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        times.push_back(elapsedMs(clock));
    }
    benchmark::DoNotOptimize(control.bar()->gradient().constBits());
    reportP95(state, times);
}
BENCHMARK(BM_SplitToningPreview300)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_ToneRowOnThisThread_Reference(benchmark::State& state)
{
    std::vector<unsigned char> row(3 * 300);
    std::vector<double> times;
    int position = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        renderColorSplitToningStrip(50 + (position++ % 50), 15, 70, 60, QStringLiteral("RGB: 252 202 0 "),
                                    QStringLiteral("RGB: 0 0 160 "), 300, row.data());
        benchmark::DoNotOptimize(row.data());
        times.push_back(elapsedMs(clock));
    }
    reportP95(state, times);
}
BENCHMARK(BM_ToneRowOnThisThread_Reference)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv);
}
