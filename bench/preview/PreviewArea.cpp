// The preview area's layout change a user feels: Single to Six and back,
// with twenty items in the list and the first current, timed as GUI time
// (the views filled and laid out, one event-loop turn, one paint of the
// area). Renders are recorded, not made, so only the area's own work is
// measured. Beside it, the reference: six plain widgets shown and hidden in
// the same rectangles, what any six-pane window costs. Reports p95_ms per
// change.
#include "FakeThumbnailList.h"
#include "MainWidget.h"
#include "OffscreenApplication.h"
#include "Percentile95.h"
#include "RecordingRequestServer.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void BM_LayoutSingleToSix(benchmark::State& state)
{
    offscreenApplication();
    RecordingRequestServer server;
    FakeThumbnailList list(20);
    MainWidget widget(nullptr, &server);
    widget.resize(1600, 1000);
    widget.init(&list.model);
    widget.setThumbnailList(&list);
    widget.show();
    widget.activate();
    list.click(0);
    QCoreApplication::processEvents();
    std::vector<double> ms, layoutMs;
    for (auto _ : state) {
        for (MainWidget::Layout layout : {MainWidget::Six, MainWidget::Single}) {
            const auto start = Clock::now();
            widget.setLayout(layout);
            layoutMs.push_back(since(start));
            QCoreApplication::processEvents();
            widget.repaint();
            ms.push_back(since(start));
        }
    }
    reportP95(state, ms);
    // The part spent in the area's own code, before Qt lays out and paints.
    std::sort(layoutMs.begin(), layoutMs.end());
    state.counters["setLayout_p95_ms"] = layoutMs[std::min(layoutMs.size() - 1, size_t(layoutMs.size() * 0.95))];
}
BENCHMARK(BM_LayoutSingleToSix)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_ReferenceSixPlainWidgets(benchmark::State& state)
{
    offscreenApplication();
    QWidget area;
    area.resize(1600, 1000);
    std::vector<QWidget*> panes;
    for (int i = 0; i < 6; ++i) {
        panes.push_back(new QWidget(&area));
        panes.back()->setAutoFillBackground(true);
    }
    area.show();
    QCoreApplication::processEvents();
    std::vector<double> ms;
    bool six = false;
    for (auto _ : state) {
        for (int step = 0; step < 2; ++step) {
            six = !six;
            const auto start = Clock::now();
            for (int i = 0; i < 6; ++i) {
                panes[size_t(i)]->setGeometry(six ? QRect(i % 3 * 534, i / 3 * 500, 530, 496) : QRect(0, 0, 1600, 1000));
                panes[size_t(i)]->setVisible(six || i == 0);
            }
            QCoreApplication::processEvents();
            area.repaint();
            ms.push_back(since(start));
        }
    }
    reportP95(state, ms);
}
BENCHMARK(BM_ReferenceSixPlainWidgets)->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

BENCHMARK_MAIN();
