// The editing window's adjustment panels as a user waits for them: every
// panel of the catalogue built once, read from the window's own clock, beside
// building the Basic panel alone in the same run (the largest single panel).
// Goal: all panels under 300 ms.
#include "BFRollUpMonitor.h"
#include "BasicPanel.h"
#include "BenchHome.h"
#include "EditParameterTable.h"
#include "FilterWindow.h"
#include "LumivaneWindow.h"
#include "SimpleMediaItemsModel.h"

#include <QApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {

void BM_InitParameterControls(benchmark::State& state)
{
    for (auto _ : state) {
        SimpleMediaItemsModel model;
        LumivaneWindow window(nullptr, nullptr);
        window.setMediaItemsModel(&model);
        window.Init();
        state.SetIterationTime(window.panelConstructionMs() / 1000.0);
        state.counters["panels"] = window.builtPanels().size();
    }
}
BENCHMARK(BM_InitParameterControls)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_BasicPanelAlone_Reference(benchmark::State& state)
{
    SimpleMediaItemsModel model;
    FilterWindow window(nullptr, nullptr);
    window.setMediaItemsModel(&model);
    BFRollUpMonitor::create(nullptr);
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        auto* panel = new BasicPanel(&window, &model, nullptr, nullptr);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        delete panel;
    }
    BFRollUpMonitor::destroy();
}
BENCHMARK(BM_BasicPanelAlone_Reference)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QApplication application(argc, argv);
    home.settle();
    registerEditParameters();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
