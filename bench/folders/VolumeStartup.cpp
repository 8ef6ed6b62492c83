// What the volume manager's start costs the main thread, which reads the
// mount list and looks at every bookmarked folder there: init with 1, 20 and
// 200 bookmarks on this machine's own mounts, beside a reference that only
// reads the mount list.
#include "GuiBenchMain.h"
#include "SystemVolumeSource.h"
#include "VolumeManager.h"

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void storeBookmarks(const QTemporaryDir& dir, int count)
{
    QStringList folders;
    for (int i = 0; i < count; ++i) {
        const QString folder = dir.path() + QStringLiteral("/bookmark%1").arg(i);
        QDir().mkpath(folder);
        folders << folder;
    }
    QSettings settings;
    settings.remove(QStringLiteral("VolumeManager"));
    settings.setValue(QStringLiteral("VolumeManager/RootFolders"), folders);
    settings.sync();
}

void BM_InitWithBookmarks(benchmark::State& state)
{
    QTemporaryDir dir;
    storeBookmarks(dir, int(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        auto manager = std::make_unique<VolumeManager>();
        state.ResumeTiming();
        manager->init(nullptr, nullptr, false);
        benchmark::DoNotOptimize(manager->volumes().size());
        state.PauseTiming();
        manager->waitForSettingsWritten();
        manager.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InitWithBookmarks)->Arg(1)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_ReferenceMountList(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(SystemVolumeSource().mountedVolumes().size());
}
BENCHMARK(BM_ReferenceMountList)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv);
}
