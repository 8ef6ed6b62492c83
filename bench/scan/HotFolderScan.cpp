// A folder the user opens while the first scan of 10,000 small JPEGs with
// Exif runs at full speed, with the real catalog, scanner threads and
// metadata reader: the time from asking for the folder (it becomes the hot
// folder and is scanned) until each of its 20 files has been read, and how
// many of the first scan's files were read meanwhile. Beside it, in the same
// run: the same folder scanned with nothing else to do, and Exiv2 reading
// its files. Each first scan starts from an empty catalog; the hot folder is
// asked for once 1,000 files have been read, when the scanner's queue is
// full. Also counted: how many of the first scan's files were read after the
// hot folder's files were known (a queue at the reader makes them wait behind
// the files queued before), and how long its listing took to be reconciled
// (listed_ms: behind the answers already waiting at the reconciler, the user
// sees an empty folder). LV_BENCH_FILES sets another number of files.
#include "DBManager.h"
#include "FileReconcilerThread.h"
#include "ProductFolders.h"
#include "ScanBenchCatalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>
#include <exiv2/exiv2.hpp>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

namespace {

const int kFiles = qEnvironmentVariableIsSet("LV_BENCH_FILES") ? qEnvironmentVariableIntValue("LV_BENCH_FILES") : 10000;
const int kHotFiles = 20;
const int kReadBeforeTheHotFolder = 1000;

void waitFor(const std::function<bool()>& condition)
{
    while (!condition()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(200);
    }
}

class Setup
{
public:
    static Setup& instance()
    {
        static Setup setup;
        return setup;
    }

    // A fresh copy of each folder for every run: a first scan each time.
    QString makeFolder(const QString& name, int files)
    {
        const QString folder = toFolderPath(dir.filePath(QStringLiteral("%1%2").arg(name).arg(++made)));
        QDir().mkpath(folder);
        for (int i = 0; i < files; ++i) {
            QFile copy(folder + QStringLiteral("IMG_%1.jpg").arg(i, 5, 10, QLatin1Char('0')));
            copy.open(QIODevice::WriteOnly);
            copy.write(modelBytes);
            copy.write(QByteArray::number(++serial));
        }
        return folder;
    }

    FileReconcilerThread* reconciler()
    {
        if (!running) {
            running = std::make_unique<FileReconcilerThread>(QStringLiteral("7.0.bench"));
            QObject::connect(running.get(), &FileReconcilerThread::fillFinished, running.get(),
                             [this](MediaFile mf, VirtualMediaItem) {
                                 ++fills;
                                 if (mf.path().folder() == hotFolder())
                                     ++hotFills;
                             },
                             Qt::DirectConnection);
            // The hot folder's files are known once its scan is reconciled.
            QObject::connect(running.get(), &FileReconcilerThread::reconciled, running.get(),
                             [this](ReconcileRequest req) {
                                 if (req.target() == ReconcileRequest::TargetFolder && req.path() == hotFolder()) {
                                     fillsWhenHotListed = fills.load();
                                     hotListedNs = sinceHotAsked.nsecsElapsed();
                                 }
                             },
                             Qt::DirectConnection);
            running->start();
        }
        return running.get();
    }

    void setHotFolder(const QString& folder)
    {
        {
            std::lock_guard<std::mutex> lock(hotMutex);
            hot = folder;
        }
        // As the scanning service sets it: at once, from the caller's thread.
        reconciler()->setHotPath(FolderString(folder));
    }

    QString hotFolder()
    {
        std::lock_guard<std::mutex> lock(hotMutex);
        return hot;
    }

    void settle()
    {
        waitFor([this] {
            return running->isIdle() && running->pendingScanCount() == 0 && running->queuedRequestCount() == 0 &&
                   running->pendingFolderCount() == 0;
        });
    }

    void stop()
    {
        if (running) {
            running->quit();
            running->wait();
            running.reset();
        }
    }

    std::atomic<int> fills{0};
    std::atomic<int> hotFills{0};
    std::atomic<int> fillsWhenHotListed{-1};
    // Started as the hot folder is asked for; read on the reconciler's thread.
    QElapsedTimer sinceHotAsked;
    std::atomic<qint64> hotListedNs{-1};

private:
    Setup()
    {
        ScanBenchCatalog::openIn(home.path());
        modelBytes = ScanBenchCatalog::modelJpeg(dir.path(), QStringLiteral("Hot"));
    }

    QTemporaryDir home;
    QTemporaryDir dir;
    QByteArray modelBytes;
    int made = 0;
    int serial = 0;
    std::mutex hotMutex;
    QString hot;
    std::unique_ptr<FileReconcilerThread> running;
};

// Times asking for the hot folder until its files are read; with `firstScan`
// the first scan of kFiles files is under way meanwhile.
void hotFolder(benchmark::State& state, bool firstScan)
{
    Setup& setup = Setup::instance();
    double hotMs = 0;
    double readMeanwhile = 0;
    double readOnceListed = 0;
    double firstScanMs = 0;
    double listedMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString background = firstScan ? setup.makeFolder(QStringLiteral("first"), kFiles) : QString();
        const QString hot = setup.makeFolder(QStringLiteral("hot"), kHotFiles);
        FileReconcilerThread* reconciler = setup.reconciler();
        const int fillsBefore = setup.fills.load();
        QElapsedTimer whole;
        whole.start();
        if (firstScan) {
            reconciler->enqueueRequest(FolderReconcileRequest(ReconcileRequest::CauseScan, background));
            waitFor([&] { return setup.fills.load() >= fillsBefore + kReadBeforeTheHotFolder; });
        }
        state.ResumeTiming();
        QElapsedTimer elapsed;
        elapsed.start();
        const int before = setup.fills.load();
        setup.hotFills = 0;
        setup.fillsWhenHotListed = -1;
        setup.hotListedNs = -1;
        setup.sinceHotAsked.start();
        setup.setHotFolder(hot);
        reconciler->enqueueRequest(FolderReconcileRequest(ReconcileRequest::CauseScan, hot));
        waitFor([&] { return setup.hotFills.load() >= kHotFiles; });
        hotMs += elapsed.nsecsElapsed() / 1e6;
        listedMs += setup.hotListedNs.load() / 1e6;
        readMeanwhile += setup.fills.load() - before - kHotFiles;
        readOnceListed += setup.fills.load() - setup.fillsWhenHotListed.load() - kHotFiles;
        state.PauseTiming();
        if (firstScan)
            waitFor([&] { return setup.fills.load() >= fillsBefore + kFiles + kHotFiles; });
        firstScanMs += whole.nsecsElapsed() / 1e6;
        setup.settle();
        setup.setHotFolder(QString());
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    state.counters["hot_ms"] = hotMs / runs;
    // Until the hot folder's listing has been reconciled: its files known.
    state.counters["listed_ms"] = listedMs / runs;
    // Of the first scan's files: those read from asking for the hot folder
    // until its files were read, and those read after its files were known.
    state.counters["read_meanwhile"] = readMeanwhile / runs;
    state.counters["read_once_listed"] = readOnceListed / runs;
    if (firstScan) {
        state.counters["first_scan_ms"] = firstScanMs / runs;
        state.counters["first_scan_files_per_s"] = (kFiles + kHotFiles) / (firstScanMs / runs / 1000.0);
    }
}

void BM_HotFolderDuringTheFirstScan(benchmark::State& state)
{
    hotFolder(state, true);
}

void BM_HotFolderAlone(benchmark::State& state)
{
    hotFolder(state, false);
}

// The hot folder's files read by Exiv2, one after the other.
void BM_Exiv2ReadsTheHotFolder(benchmark::State& state)
{
    const QString folder = Setup::instance().makeFolder(QStringLiteral("exiv2"), kHotFiles);
    const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (auto _ : state) {
        for (const QString& name : names) {
            auto image = Exiv2::ImageFactory::open(QFile::encodeName(folder + name).toStdString());
            image->readMetadata();
            benchmark::DoNotOptimize(image->exifData().count());
        }
    }
}

BENCHMARK(BM_HotFolderAlone)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Exiv2ReadsTheHotFolder)->Iterations(10)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HotFolderDuringTheFirstScan)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HotFolderAlone)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    Setup::instance();
    benchmark::RunSpecifiedBenchmarks();
    Setup::instance().stop();
    DBManager::shutdown();
    return 0;
}
