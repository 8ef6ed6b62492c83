// Stepping to the next image in the preview with and without pre-caching:
// fifty 6-megapixel JPEGs in a temporary folder, a media cache of their own
// and a main widget of 1000 x 800. With pre-caching (1) the next image's
// entry, at the geometry the preview asks for first, is handed to the cache
// and rendered before the step; without it (0, the reference) the step
// waits for the render. Reported: the time from the step to a fitted
// picture on screen (p50_ms, p95_ms; goal with a hit < 50 ms) and the share
// of first-paint cache lookups that found their picture (hit_ratio).
#include "EditParameterTable.h"
#include "ImageMediaItem.h"
#include "MainScene.h"
#include "MainView.h"
#include "MainWidget.h"
#include "MediaCache.h"
#include "MediaItemsModel.h"
#include "OffscreenApplication.h"
#include "PreCacheEntry.h"
#include "PreviewItem.h"
#include "ThumbnailModel.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

namespace {

constexpr int kImages = 50;
constexpr int kWidth = 3000;
constexpr int kHeight = 2000;

bool waitFor(const std::function<bool()>& condition, int limitMs = 30000)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        QThread::usleep(200);
    }
    return true;
}

// The folder of copies of one JPEG; each copy is an item of its own.
struct Folder {
    QTemporaryDir dir;
    QString error;
    Folder()
    {
        const QString first = dir.filePath(QStringLiteral("IMG_0.jpg"));
        if (QProcess::execute(QStringLiteral("convert"),
                              {QStringLiteral("-size"), QStringLiteral("%1x%2").arg(kWidth).arg(kHeight),
                               QStringLiteral("plasma:"), QStringLiteral("-quality"), QStringLiteral("90"), first})
            != 0) {
            error = QStringLiteral("ImageMagick's convert could not write the JPEG");
            return;
        }
        for (int i = 1; i < kImages; ++i)
            QFile::copy(first, dir.filePath(QStringLiteral("IMG_%1.jpg").arg(i)));
    }
};

Folder& folder()
{
    static Folder* made = new Folder;
    return *made;
}

void BM_NextImage(benchmark::State& state)
{
    offscreenApplication();
    Folder& files = folder();
    if (!files.error.isEmpty()) {
        state.SkipWithError(files.error.toStdString().c_str());
        return;
    }
    registerEditParameters();
    const bool preCache = state.range(0) == 1;
    MediaCache::Options options;
    options.workerCount = 2;
    options.ramCacheBytes = 4096LL * 1048576;
    auto cache = std::make_unique<MediaCache>(options);
    QStandardItemModel model(kImages, 1);
    std::vector<std::shared_ptr<ImageMediaItem>> items;
    std::vector<std::unique_ptr<ThumbnailModel>> thumbnails;
    for (int i = 0; i < kImages; ++i) {
        items.push_back(std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(kWidth, kHeight)));
        items.back()->setFolder(files.dir.path());
        items.back()->setFileName(QStringLiteral("IMG_%1.jpg").arg(i));
        model.setData(model.index(i, 0), QVariant::fromValue(MediaItemPtr(items.back())), MediaItemsModel::MediaItemRole);
        thumbnails.push_back(std::make_unique<ThumbnailModel>(QPersistentModelIndex(model.index(i, 0))));
    }
    auto widget = std::make_unique<MainWidget>(nullptr, cache.get());
    widget->resize(1000, 800);
    widget->show();
    MainView* view = widget->mainView();
    view->setModel(&model);
    const auto shown = [&] {
        PreviewItem* item = view->scene()->previewItem();
        return item && !item->backgroundFittedPixmap().isNull() && !item->isNotificationShown();
    };
    view->load(thumbnails[0].get(), QPixmap());
    if (!waitFor(shown)) {
        state.SkipWithError("the first image did not show");
        return;
    }
    std::vector<double> ms;
    const quint64 hits = MediaCache::previewRequestCount(true);
    const quint64 misses = MediaCache::previewRequestCount(false);
    int next = 1;
    for (auto _ : state) {
        if (preCache) {
            // What the speculator hands over for the next image.
            PreCacheEntry entry;
            entry.item = items[size_t(next)];
            entry.colorProfile = widget->colorProfile();
            entry.allowThumbnail = false;
            widget->preCacheAreas(*entry.item, entry.fullImageScaled, entry.desiredArea);
            bool done = false;
            QMetaObject::Connection finished =
                QObject::connect(cache.get(), &MediaCache::preCacheJobDone, [&done] { done = true; });
            cache->setPreCacheQueue({entry});
            waitFor([&] { return done && !cache->isBusy(); });
            QObject::disconnect(finished);
        }
        const auto start = std::chrono::steady_clock::now();
        view->load(thumbnails[size_t(next)].get(), QPixmap());
        waitFor([&] { return view->scene()->previewItem()->mediaItem() == items[size_t(next)] && shown(); });
        const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(elapsed / 1000.0);
        ms.push_back(elapsed);
        waitFor([&] { return !cache->isBusy(); });
        next = next + 1 < kImages ? next + 1 : 1;
    }
    const double found = double(MediaCache::previewRequestCount(true) - hits);
    const double looked = found + double(MediaCache::previewRequestCount(false) - misses);
    std::sort(ms.begin(), ms.end());
    if (!ms.empty()) {
        state.counters["p50_ms"] = ms[ms.size() / 2];
        state.counters["p95_ms"] = ms[std::min(ms.size() - 1, size_t(ms.size() * 0.95))];
    }
    state.counters["hit_ratio"] = looked > 0 ? found / looked : 0;
    widget.reset();
    cache->shutdown();
}

}  // namespace

BENCHMARK(BM_NextImage)->Arg(0)->Arg(1)->ArgNames({"precache"})->UseManualTime()->Unit(benchmark::kMillisecond)
    ->Iterations(kImages - 1);

BENCHMARK_MAIN();
