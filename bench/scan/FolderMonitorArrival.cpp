// A file landing in a monitored folder, from its write to its row being the
// browser's current one (renamed by the template on the way; goal below
// 2 s), over the real catalog, scanner and file-system watcher. Beside it,
// in the same run, the reconciler's on-demand scan of one settled file of
// another folder, which every arrival waits for.
#include "BenchHome.h"
#include "DBManager.h"
#include "FileNamingSettings.h"
#include "FileReconcilerThread.h"
#include "FileSystemWatcher.h"
#include "FilterSortSettings.h"
#include "FolderMonitor.h"
#include "GroupedMediaItemsModel.h"
#include "MediaFile.h"
#include "Scanner.h"
#include "ScanningService.h"
#include "SharedSettings.h"
#include "VirtualPath.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QItemSelectionModel>
#include <QSettings>
#include <QThread>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Saves a small single-colour JPEG in which only the red channel depends on `shade`. It wraps at
// 256, so 257 gives red 1. The format is named explicitly, so a path ending in `.JPG` is encoded
// the same way.
bool writeJpeg(const QString& path, int shade)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(shade % 256, 90, 160));
    return image.save(path, "JPEG");
}

// Runs the calling thread's event loop until `done` holds, and returns false once `limitMs` has
// passed. `done` is tested first, so a condition that already holds returns without handling an
// event. The limit is looked at only between rounds, so a slow event handler can overrun it.
bool pumpUntil(const std::function<bool()>& done, int limitMs = 20000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents);
        // Keeps the wait from spinning, at the price of about a millisecond of granularity in the
        // times measured.
        QThread::msleep(1);
    }
    return true;
}

// Holds everything both benchmarks share, built once. It needs a running QApplication from
// construction to destruction, and `monitoring` becomes true only when the whole setup succeeded.
struct Catalog
{
    Catalog(const QString& home)
        : monitored(home + QStringLiteral("/shoot"))
        , other(home + QStringLiteral("/reference"))
    {
        QSettings().setValue(QStringLiteral("Background Reconciling Speed"), 0);
        QDir().mkpath(monitored);
        QDir().mkpath(other);
        ready = DBManager::initialize(DBManager::WaitForThreads);
        service = std::make_shared<ScanningService>(false, std::make_unique<FileReconcilerThread>("7.0.bench"));
        Scanner::installService(service);
        service->setFileSystemWatcher(watcher);
        Scanner::start();
        // Made after the catalog: a model made first would choose the pool
        // that works without it.
        grid = std::make_unique<GroupedMediaItemsModel>();
        monitor = std::make_unique<FolderMonitor>();
        // Only the monitored folder is shown, so the images written to `other` do not enter the
        // grid's count or its current row.
        grid->filterSortSettings()->setPathsFilter({ VirtualPath::parseFolder(monitored + QLatin1Char('/')) });
        // The folder is the catalog's, with one image the grid shows.
        writeJpeg(monitored + QStringLiteral("/seed.jpg"), 1);
        Scanner().addPath(monitored);
        // Watched as a bookmark of the Folders panel is.
        watcher->setCurrentPaths({ FolderString(monitored + QLatin1Char('/')) });
        // The seed has to be in the grid before monitoring starts, so that it is not mixed up with
        // the arrivals being timed. A timeout here is only reported and the setup goes on.
        if (!pumpUntil([this] { return grid->mediaItemCount() == 1; }, 60000))
            std::fprintf(stderr, "the folder's first image never reached the grid\n");
        monitor->setFileSystemWatcher(watcher);
        monitor->setMediaModel(grid.get());
        FolderMonitor::Options options;
        options.renameFiles = true;
        // The components are joined in the order they are appended: `IMG_0.JPG` is awaited below
        // as `Shoot-IMG_0.jpg`.
        options.naming.appendComponent(FileNamingSettings::customTextComponent(QStringLiteral("Shoot-")));
        options.naming.appendComponent(FileNamingSettings::originalNameComponent());
        monitor->setOptions(options);
        if (!ready)
            std::fprintf(stderr, "the catalog did not open\n");
        else if (!monitor->startMonitoring(monitored))
            std::fprintf(stderr, "no monitoring: %s\n", qPrintable(monitor->lastProblem()));
        else
            monitoring = true;
    }
    // The monitor was given a bare pointer to the grid, so it is stopped and destroyed before the
    // grid. Both go before the scanner and the database are shut down.
    ~Catalog()
    {
        if (monitor)
            monitor->stopMonitoring();
        monitor.reset();
        grid.reset();
        Scanner::shutdown();
        Scanner::installService(nullptr);
        DBManager::shutdown();
    }

    QString monitored;
    QString other;
    bool ready = false;
    bool monitoring = false;
    std::shared_ptr<Brackenfold::FileSystemWatcher> watcher = std::make_shared<Brackenfold::FileSystemWatcher>();
    std::shared_ptr<ScanningService> service;
    std::unique_ptr<GroupedMediaItemsModel> grid;
    std::unique_ptr<FolderMonitor> monitor;
};

// Not owned: points at the object in `main` while the benchmarks run, since registered benchmark
// functions receive nothing but their state.
Catalog* catalog = nullptr;

void BM_ReferenceOnDemandScanOfASettledFile(benchmark::State& state)
{
    FileReconcilerThread* reconciler = Scanner().reconciler();
    if (!catalog->monitoring || !reconciler) {
        state.SkipWithError("no catalog");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const FilePathString path(catalog->other + QLatin1Char('/'), QStringLiteral("ref_%1.jpg").arg(n++));
        writeJpeg(path.toString(), n);
        // The file is left to age with the clock stopped, so the timed part holds the request and
        // its answer, not the settling.
        QThread::msleep(1200);
        bool back = false;
        // Connected before the request, so the answer cannot be missed. The queued connection to
        // `qApp` runs the lambda on the main thread, inside `pumpUntil`, so `back` needs no lock.
        // Scans of other files are ignored, and a later one cannot reset `back`.
        QMetaObject::Connection connection = QObject::connect(
            reconciler, &FileReconcilerThread::ondemandScanFinished, qApp,
            [&](const MediaFile& file, const VirtualMediaItem&, bool) { back = back || file.path() == path; },
            Qt::QueuedConnection);
        state.ResumeTiming();
        reconciler->scanOnDemand(path);
        const bool ok = pumpUntil([&] { return back; });
        state.PauseTiming();
        // The lambda refers to `back` and `path`, which end with this iteration, so the connection
        // must not outlive it.
        QObject::disconnect(connection);
        state.ResumeTiming();
        if (!ok) {
            state.SkipWithError("the scan never came back");
            return;
        }
    }
}
// Real time is reported because the work happens on other threads while this one mostly sleeps;
// its own CPU time would miss the scan.
BENCHMARK(BM_ReferenceOnDemandScanOfASettledFile)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_AMonitoredFileArrivesAndIsSelected(benchmark::State& state)
{
    if (!catalog->monitoring) {
        state.SkipWithError("no catalog");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        const QString name = QStringLiteral("IMG_%1.JPG").arg(n++);
        // `n` has already moved on, hence `n - 1`: the first pass writes `IMG_0.JPG` with shade 1
        // and waits for `Shoot-IMG_0.jpg`.
        const QString expected = QStringLiteral("Shoot-IMG_%1.jpg").arg(n - 1);
        writeJpeg(catalog->monitored + QLatin1Char('/') + name, n);
        const bool ok = pumpUntil([&] {
            const QModelIndex current = catalog->grid->selectionModel()->currentIndex();
            // The previous arrival is still current at first, so a valid index is not enough; the
            // number in the name tells this arrival from earlier ones.
            return current.isValid() && current.data(MediaItemsModel::FileNameRole).toString() == expected;
        });
        if (!ok) {
            const QModelIndex current = catalog->grid->selectionModel()->currentIndex();
            // Shows how far the arrival got. With no current row the index is invalid and the name
            // prints empty.
            std::fprintf(stderr, "pending %d, awaited %d, items %d, current '%s'\n",
                         int(catalog->monitor->pendingFiles().size()), int(catalog->monitor->awaitedItems().size()),
                         catalog->grid->mediaItemCount(),
                         qPrintable(current.data(MediaItemsModel::FileNameRole).toString()));
            state.SkipWithError("the arrival was never selected");
            return;
        }
    }
}
BENCHMARK(BM_AMonitoredFileArrivesAndIsSelected)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The catalog goes into the run's own home, never a shared one.
    for (const char* name : { "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
        qunsetenv(name);
    // Declared before the application and the catalog, so it is destroyed after both, when nothing
    // of theirs is still using the folder.
    BenchHome home;
    QApplication application(argc, argv);
    home.settle();
    Catalog shared(home.path());
    catalog = &shared;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Cleared while `shared` still exists; its destructor runs on return, before that of the
    // application.
    catalog = nullptr;
    return 0;
}
