// Time to the first full screen of thumbnails when a folder of 1,000 JPEGs
// opens in the grid (goals: under 2 s cold, under 0.5 s cached), through the
// real media cache, render manager and thumbnail renderer. Cold: a fresh
// cache; cached: a second grid over the same renderer. Reference in the same
// run: decoding the same screenful of files with QImageReader at the tile's
// size in a plain loop on one thread.
#include "BenchHome.h"
#include "EditParameterTable.h"
#include "ImageMediaItem.h"
#include "MediaCache.h"
#include "MediaFile.h"
#include "MediaItem.h"
#include "RenderManager.h"
#include "SimpleMediaItemsModel.h"
#include "ThumbnailControlState.h"
#include "ThumbnailGroupView.h"
#include "ThumbnailModel.h"
#include "ThumbnailRenderer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

#include <memory>

namespace {

constexpr int Photos = 1000;
// Six columns of about 200 px in a 1200 x 800 grid: 24 tiles on screen.
const QSize ViewSize(1200, 800);

struct Folder
{
    QTemporaryDir dir;
    bool ok = false;
    Folder()
    {
        const QString first = dir.filePath(QStringLiteral("IMG_0000.JPG"));
        ok = QProcess::execute("convert", { "-size", "3000x2000", "plasma:", "-quality", "90", first }) == 0;
        for (int i = 1; ok && i < Photos; ++i)
            ok = QFile::copy(first, dir.filePath(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'))));
    }
    void fill(SimpleMediaItemsModel& model) const
    {
        for (int i = 0; i < Photos; ++i) {
            auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(3000, 2000));
            item->setMasterId(item->id());
            const QString name = QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'));
            MediaFile file(FilePathString(dir.path() + QLatin1Char('/'), name));
            file.setFileType(3);
            item->setMediaFile(file);
            item->setFolder(dir.path() + QLatin1Char('/'));
            item->setFileName(name);
            item->setFilled(true);
            model.appendMediaItem(item);
        }
    }
};

Folder& folder()
{
    static Folder f;
    return f;
}

// Opens the folder in a fresh grid and waits until every cell on screen
// shows its thumbnail; milliseconds, or -1 after a minute.
double firstScreen(SimpleMediaItemsModel& model, ThumbnailRenderer& renderer, ThumbnailControlState& controls)
{
    QElapsedTimer clock;
    clock.start();
    ThumbnailGroupView view;
    view.createGroup(true);
    view.setControlState(&controls);
    view.setRenderer(&renderer);
    view.setModel(&model);
    view.resize(ViewSize);
    view.show();
    view.ready();
    while (clock.elapsed() < 60000) {
        QApplication::processEvents(QEventLoop::AllEvents, 5);
        const QSet<ThumbnailModel*> shown = view.revealedThumbnails();
        bool all = !shown.isEmpty();
        for (ThumbnailModel* thumbnail : shown)
            all = all && thumbnail->hasRenderedImage();
        if (all)
            return clock.nsecsElapsed() / 1e6;
    }
    return -1;
}

void BM_ReferenceDecodeOneScreenfulWithQImageReader(benchmark::State& state)
{
    if (!folder().ok) {
        state.SkipWithError("convert failed");
        return;
    }
    for (auto _ : state) {
        for (int i = 0; i < 24; ++i) {
            QImageReader reader(folder().dir.filePath(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0'))));
            reader.setScaledSize(QSize(190, 127));
            benchmark::DoNotOptimize(reader.read());
        }
    }
}
BENCHMARK(BM_ReferenceDecodeOneScreenfulWithQImageReader)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FirstScreenOf1000JpegsColdThenCached(benchmark::State& state)
{
    if (!folder().ok) {
        state.SkipWithError("convert failed");
        return;
    }
    for (auto _ : state) {
        MediaCache::Options options;
        options.workerCount = 4;
        options.ramCacheBytes = 512LL * 1048576;
        auto cache = std::make_unique<MediaCache>(options);
        SimpleMediaItemsModel model;
        folder().fill(model);
        ThumbnailControlState controls(QStringLiteral("BenchFirstScreen"), true);
        double cold = 0;
        double cached = 0;
        {
            RenderManager manager(&model, cache.get());
            ThumbnailRenderer renderer(&manager);
            cold = firstScreen(model, renderer, controls);
            cached = firstScreen(model, renderer, controls);
            // Nothing in flight when the renderer goes.
            QElapsedTimer settle;
            settle.start();
            while (renderer.isInProgress() && settle.elapsed() < 30000)
                QApplication::processEvents(QEventLoop::AllEvents, 5);
        }
        cache->shutdown();
        state.counters["cold_ms"] = cold;
        state.counters["cached_ms"] = cached;
    }
}
BENCHMARK(BM_FirstScreenOf1000JpegsColdThenCached)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QApplication application(argc, argv);
    home.settle();
    registerEditParameters();
    MediaItem::registerMetaType();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
