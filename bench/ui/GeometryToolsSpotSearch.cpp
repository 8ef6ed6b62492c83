// What a user waits for in Spot Heal: from the release of a stroke without a
// picked source to the spot fix holding the source the spot finder found, on
// a 24 MP JPEG read through a media cache with a worker per core (each
// search reads the image at the finder's working size and runs the source
// search). Beside it in the same run, the read alone, which is the part of
// the wait the search cannot shorten. Each reports its 95th percentile in
// milliseconds as p95_ms.
#include "BrushStroke.h"
#include "EditBenchMain.h"
#include "ImageMediaItem.h"
#include "MediaCache.h"
#include "MediaCacheActiveItems.h"
#include "MediaCacheRequest.h"
#include "Percentile95.h"
#include "SimpleMediaItemsModel.h"
#include "SpotFinder.h"
#include "SpotFixControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const QSize kSize(6000, 4000);

// The JPEG (a noisy texture, so that sources differ) and its media cache,
// made once for both measures.
struct Photo
{
    QTemporaryDir folder;
    std::unique_ptr<MediaCache> cache;
    std::shared_ptr<ImageMediaItem> item;
    QString error;

    Photo()
    {
        const QString path = folder.filePath(QStringLiteral("spots24.jpg"));
        const int made = QProcess::execute(
            QStringLiteral("convert"),
            {QStringLiteral("-seed"), QStringLiteral("7"), QStringLiteral("-size"), QStringLiteral("1500x1000"),
             QStringLiteral("plasma:fractal"), QStringLiteral("-resize"), QStringLiteral("6000x4000!"),
             QStringLiteral("-attenuate"), QStringLiteral("0.4"), QStringLiteral("+noise"), QStringLiteral("Gaussian"),
             QStringLiteral("-quality"), QStringLiteral("90"), path});
        if (made != 0) {
            error = QStringLiteral("ImageMagick's convert could not write the JPEG");
            return;
        }
        MediaCache::Options options;
        options.workerCount = std::max(2, QThread::idealThreadCount());
        options.renderThreads = std::max(2, QThread::idealThreadCount());
        cache = std::make_unique<MediaCache>(options);
        item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, kSize);
        item->setFolder(folder.path());
        item->setFileName(QStringLiteral("spots24.jpg"));
        item->setFilled(true);
    }
    ~Photo()
    {
        if (cache)
            cache->shutdown();
    }
};

// Made in main, once the application exists, and gone before it.
Photo* thePhoto = nullptr;

Photo& photo()
{
    return *thePhoto;
}

BrushStroke strokeAt(const QPointF& normalised)
{
    BrushStroke stroke(QPolygonF(QVector<QPointF>{normalised, normalised + QPointF(0.01, 0.004)}));
    stroke.setWidth(0.02);
    stroke.setFeathering(30);
    stroke.setPressure(100);
    return stroke;
}

void BM_SpotStrokeReleaseToSource(benchmark::State& state)
{
    Photo& p = photo();
    if (!p.error.isEmpty()) {
        state.SkipWithError(p.error.toUtf8().constData());
        return;
    }
    SimpleMediaItemsModel model;
    model.appendMediaItem(p.item);
    model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    SpotFinder finder(&p.cache->activeItems());
    SpotFixControl control(&model, &finder);
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        const int before = control.spots().size();
        const QPointF at(0.2 + 0.06 * (step % 10), 0.3 + 0.04 * (step % 7));
        ++step;
        QElapsedTimer clock;
        clock.start();
        control.finishStroke(strokeAt(at));
        while (control.spots().size() == before && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        times.push_back(elapsedMs(clock));
        if (control.spots().size() == before || !control.spots().last().hasSource()) {
            state.SkipWithError("the spot finder found no source");
            break;
        }
    }
    control.onQuitApp();
    reportP95(state, times);
}
BENCHMARK(BM_SpotStrokeReleaseToSource)->Unit(benchmark::kMillisecond)->Iterations(12);

void BM_ReadWorkingImage_Reference(benchmark::State& state)
{
    Photo& p = photo();
    if (!p.error.isEmpty()) {
        state.SkipWithError(p.error.toUtf8().constData());
        return;
    }
    // The finder's working size: the long side at 2048.
    const QSize size = kSize.scaled(2048, 2048, Qt::KeepAspectRatio);
    const IntRect area(0, 0, size.width(), size.height());
    std::vector<double> times;
    for (auto _ : state) {
        std::shared_ptr<BFImageBuffer> pixels;
        QElapsedTimer clock;
        clock.start();
        p.cache->activeItems().readRawImageFromDisk(*p.item, MediaParams(), area, area,
                                                    MediaCacheRequest::FullResPreview, pixels, nullptr, false,
                                                    PixelOrganization(), 255, false);
        times.push_back(elapsedMs(clock));
        if (!pixels) {
            state.SkipWithError("the media cache read nothing");
            break;
        }
    }
    reportP95(state, times);
}
BENCHMARK(BM_ReadWorkingImage_Reference)->Unit(benchmark::kMillisecond)->Iterations(12);

} // namespace

int main(int argc, char** argv)
{
    return runEditBenchmarks(argc, argv, [] {
        auto made = std::make_unique<Photo>();
        thePhoto = made.get();
        return made;
    });
}
