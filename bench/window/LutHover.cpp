// A LUT hovered in the LUT panel's menu with 1, 50 and 500 images selected:
// the time per hovered entry through the window's parameter preview, beside
// applying the same three values to the same selection without a preview,
// in the same run. Goal: under 16 ms per entry at 500. Reports p95_ms.
#include "../../tests/support/EditWindowOverModel.h"
#include "BFRollUpMonitor.h"
#include "BenchHome.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "HoverMenu.h"
#include "ImageMediaItem.h"
#include "LUTPanel.h"
#include "LUTPreset.h"
#include "LUTPresetManager.h"
#include "ParameterControlSignaller.h"
#include "Percentile95.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// A window over n selected JPEG items with a LUT panel of two LUTs.
struct Selection
{
    // Needs n of at least 1: with 0 the selection's last row would be -1, which is no valid index.
    explicit Selection(int n)
    {
        for (int i = 0; i < n; ++i) {
            auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(6000, 4000));
            // Each item is its own master.
            item->setMasterId(item->id());
            MediaFile file(FilePathString(QStringLiteral("/bench/"), QStringLiteral("%1.jpg").arg(i)));
            file.setFileType(3);
            file.setValidity(0);
            item->setMediaFile(file);
            item->setFolder(QStringLiteral("/bench/"));
            item->setFileName(QStringLiteral("%1.jpg").arg(i));
            item->setFilled(true);
            model.appendMediaItem(item);
        }
        attachWindow(window, model, undoer);
        QItemSelection all;
        // Both ends count: n = 500 selects rows 0 to 499.
        all.select(model.index(0, 0), model.index(n - 1, 0));
        model.selectionModel()->select(all, QItemSelectionModel::ClearAndSelect);
        // NoUpdate makes the first image current without touching the selection just made.
        model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::NoUpdate);
        manager.load(false, folder.path(), QString());
        manager.beginUpdate();
        for (const char* name : { "one.cube", "two.cube" }) {
            auto* preset = static_cast<LUTPreset*>(manager.createPreset(true));
            preset->setPresetName(QLatin1String(name));
            preset->setFilename(QLatin1String(name));
        }
        manager.endUpdate();
        // The monitor has to be there before the panel is built, and the destructor takes the two
        // down in the opposite order.
        BFRollUpMonitor::create(nullptr);
        panel = std::make_unique<LUTPanel>(&window, &model, &manager);
        panel->setExpanded(true, false);
        // The menu is never opened on screen, so the signal that precedes its showing is sent by
        // hand before its entries are read.
        emit panel->lutMenu()->aboutToShow();
        // Only the entries of the two presets are kept, told by the end of their text. The hover
        // benchmark needs both, as it asks for entries 0 and 1.
        for (QAction* action : panel->lutMenu()->actions())
            if (action->text().endsWith(QLatin1String(".cube")))
                entries << action;
    }
    ~Selection()
    {
        // Members are destroyed only after this body has run, so without the reset the panel would
        // outlive the monitor.
        panel.reset();
        BFRollUpMonitor::destroy();
    }

    QTemporaryDir folder;
    SimpleMediaItemsModel model;
    Undoer undoer;
    // Declared after the model and the undoer, so it is destroyed before them.
    FilterWindow window { nullptr, nullptr };
    LUTPresetManager manager;
    std::unique_ptr<LUTPanel> panel;
    // Pointers borrowed from the panel's menu, of no use once the panel is gone.
    QList<QAction*> entries;
};

void BM_LutHover(benchmark::State& state)
{
    Selection selection(int(state.range(0)));
    std::vector<double> times;
    // Sent once, before the clock runs: the loop then times moves between entries within one
    // hovering.
    emit selection.panel->lutMenu()->hoveringChanged(true);
    int next = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        emit selection.panel->lutMenu()->hovered(selection.entries.at(next));
        times.push_back(elapsedMs(clock));
        // Entries 0 and 1 take turns, so every hover asks for a different LUT than the one before.
        next = 1 - next;
    }
    // Nothing chosen: the preview goes.
    emit selection.panel->lutMenu()->hoveringChanged(false);
    reportP95(state, times);
}
BENCHMARK(BM_LutHover)->Arg(1)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(40);

void BM_LutValuesWithoutPreview_Reference(benchmark::State& state)
{
    Selection selection(int(state.range(0)));
    // Searches the panel's children at every depth and gives null if there is none, so the loop
    // relies on the panel having one.
    auto* signaller = selection.panel->findChild<ParameterControlSignaller*>();
    std::vector<double> times;
    int next = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        // All three values go in one call. Only the file name changes between steps, one.cube for
        // 0 and two.cube for 1, in the same turns as the hovering.
        signaller->signalValues({ { fourCharCode("LutF"), next ? QStringLiteral("two.cube") : QStringLiteral("one.cube") },
                                  { fourCharCode("Lutc"), 1003 },
                                  { fourCharCode("LutP"), 1 } });
        times.push_back(elapsedMs(clock));
        next = 1 - next;
    }
    reportP95(state, times);
}
BENCHMARK(BM_LutValuesWithoutPreview_Reference)->Arg(1)->Arg(50)->Arg(500)->Unit(benchmark::kMillisecond)->Iterations(40);

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QApplication application(argc, argv);
    home.settle();
    // Registered before the benchmarks run, as each of them builds a window and a LUT panel.
    registerEditParameters();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
