// The editing window's start with every preset group box scanning its set:
// twelve boxes over 200 presets each. The boxes read their folders on the
// background pool, so what the GUI thread feels is the construction and
// the longest single turn of the event loop while the menus arrive (the
// "stall_ms" counter, goal at most 50 ms). The reference reads the same
// folders on the GUI thread, as a box without the scan would.
#include "BackgroundComputation.h"
#include "BenchHome.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "PresetGroupbox.h"
#include "SettingsManager.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMenu>
#include <QTemporaryDir>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const int kBoxes = 12;
const int kPresetsPerSet = 200;

struct Folders
{
    QTemporaryDir root;
    QString factory;
    QString user;
    std::unique_ptr<SettingsManager> library;
    Folders()
    {
        factory = root.path() + QStringLiteral("/factory");
        user = root.path() + QStringLiteral("/user");
        for (int box = 0; box < kBoxes; ++box) {
            const QString set = QStringLiteral("Set%1").arg(box);
            for (int i = 0; i < kPresetsPerSet; ++i) {
                MediaParams edit;
                edit.setValue(fourCharCode("EXva"), i % 100);
                edit.setValue(fourCharCode("EXvs"), (i * 7) % 100);
                edit.setSettingInfo(QStringLiteral("Preset %1").arg(i), QStringLiteral("Category %1").arg(i % 8),
                                    QStringLiteral("About preset %1").arg(i));
                const QString base = i % 5 == 0 ? user : factory;
                edit.saveToFile(QStringLiteral("%1/%2/p%3.r1o").arg(base, set).arg(i, 3, 10, QLatin1Char('0')), set);
            }
        }
        library = std::make_unique<SettingsManager>(factory, user);
        SettingsManager::setInstance(library.get());
    }
};

Folders& folders()
{
    static Folders instance;
    return instance;
}

std::vector<std::unique_ptr<PresetGroupbox>> makeBoxes()
{
    std::vector<std::unique_ptr<PresetGroupbox>> boxes;
    for (int box = 0; box < kBoxes; ++box)
        boxes.push_back(std::make_unique<PresetGroupbox>(fourCharCode("PRvi"), 0, nullptr, QString(), QString(),
                                                         QStringLiteral("Set%1").arg(box), true, true, false));
    return boxes;
}

void BM_GroupBoxesScanningInTheBackground(benchmark::State& state)
{
    folders();
    double longest = 0;
    for (auto _ : state) {
        auto boxes = makeBoxes();
        bool scanning = true;
        while (scanning) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            longest = std::max(longest, turn.nsecsElapsed() / 1e6);
            scanning = false;
            for (const auto& box : boxes)
                scanning = scanning || box->isScanning();
        }
        benchmark::DoNotOptimize(boxes.front()->presetsMenu()->actions().size());
    }
    state.counters["stall_ms"] = longest;
}
BENCHMARK(BM_GroupBoxesScanningInTheBackground)->Unit(benchmark::kMillisecond);

void BM_GroupBoxesReadOnTheGuiThread_Reference(benchmark::State& state)
{
    folders();
    auto boxes = makeBoxes();
    BackgroundComputation::threadPool()->waitForDone();
    QCoreApplication::processEvents();
    // The boxes list on the pool only: the reference reads each set's
    // files here, as a box reading on the GUI thread would.
    for (auto _ : state) {
        for (int box = 0; box < kBoxes; ++box) {
            const QString set = QStringLiteral("Set%1").arg(box);
            for (const QString& base : {folders().factory, folders().user}) {
                const QFileInfoList entries =
                    QDir(base + QLatin1Char('/') + set, QStringLiteral("*.r1o")).entryInfoList(QDir::Files);
                for (const QFileInfo& info : entries) {
                    MediaParams edit;
                    benchmark::DoNotOptimize(MediaParams::loadFromFile(info.absoluteFilePath(), edit, false));
                }
            }
        }
    }
    state.counters["stall_ms"] = 0;
}
BENCHMARK(BM_GroupBoxesReadOnTheGuiThread_Reference)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QApplication application(argc, argv);
    home.settle();
    registerEditParameters();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    SettingsManager::setInstance(nullptr);
    return 0;
}
