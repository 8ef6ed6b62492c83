// The import of an external editor's files: 1,000 JPEGs (640 x 480) of one
// folder into the pool, read on the calling thread (the blocking form a
// batch run uses) and on a worker (the form the interface thread uses).
// Counters: longest_stall_ms, the longest the calling thread's event loop
// went without a turn; first_item_ms, the time to the first item in the
// pool. Reference, same run: every file read whole in a plain loop.
#include "GuiBenchMain.h"
#include "Importer.h"
#include "MediaItemsPool.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

namespace {

constexpr int kFiles = 1000;

QTemporaryDir& photoDir()
{
    static QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/bench-import-XXXXXX"));
    static bool made = false;
    if (!made) {
        made = true;
        QImage image(640, 480, QImage::Format_RGB32);
        for (int i = 0; i < kFiles; ++i) {
            image.fill(QColor::fromHsv(i % 360, 150, 200));
            image.save(dir.filePath(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'))), "JPEG", 85);
        }
    }
    return dir;
}

void emptyPool(Importer& importer)
{
    if (auto pool = importer.mediaItemsPool()->pool())
        pool->removeVirtualCopies(nullptr, importer.items());
}

// Turns of the event loop and the longest gap between two of them.
class LoopTurns
{
public:
    LoopTurns()
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            longestMs_ = std::max(longestMs_, clock_.nsecsElapsed() / 1e6);
            clock_.restart();
        });
        clock_.start();
        timer_.start(0);
    }
    double longestMs() const { return longestMs_; }

private:
    QTimer timer_;
    QElapsedTimer clock_;
    double longestMs_ = 0;
};

void BM_ImportBlocking1000Files(benchmark::State& state)
{
    const QString folder = photoDir().path();
    Importer importer;
    double longest = 0;
    for (auto _ : state) {
        emptyPool(importer);
        QElapsedTimer clock;
        clock.start();
        ImportReport report;
        importer.addPath(folder, &report);
        const double ms = clock.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1e3);
        // The loop does not turn at all meanwhile.
        longest = std::max(longest, ms);
    }
    state.counters["longest_stall_ms"] = longest;
    emptyPool(importer);
}
BENCHMARK(BM_ImportBlocking1000Files)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ImportOnAWorker1000Files(benchmark::State& state)
{
    const QString folder = photoDir().path();
    Importer importer;
    double longest = 0;
    double first = 0;
    for (auto _ : state) {
        emptyPool(importer);
        bool done = false;
        double firstMs = -1;
        QElapsedTimer clock;
        clock.start();
        QMetaObject::Connection added = QObject::connect(&importer, &Importer::FilesAdded, [&] {
            if (firstMs < 0)
                firstMs = clock.nsecsElapsed() / 1e6;
        });
        LoopTurns turns;
        importer.importPaths({folder}, nullptr, [&](const ImportReport&) { done = true; });
        while (!done)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
        QObject::disconnect(added);
        longest = std::max(longest, turns.longestMs());
        first = std::max(first, firstMs);
    }
    state.counters["longest_stall_ms"] = longest;
    state.counters["first_item_ms"] = first;
    emptyPool(importer);
}
BENCHMARK(BM_ImportOnAWorker1000Files)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_ReadEveryFile_Reference(benchmark::State& state)
{
    const QDir folder(photoDir().path());
    const QStringList names = folder.entryList(QDir::Files);
    for (auto _ : state) {
        qint64 bytes = 0;
        for (const QString& name : names) {
            QFile file(folder.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                bytes += file.readAll().size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_ReadEveryFile_Reference)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv);
}
