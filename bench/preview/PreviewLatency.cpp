// What a user feels of the preview. Slider to preview: a slider step writing
// Exposure into the shown item, timed to the view's next mainPixmapChanged,
// on a 24-megapixel JPEG (0) and DNG (1), fitted (0) and at one-to-one (1),
// with the compute devices off (0: the processor) or PoCL's device on (1);
// beside it in the same run the same render asked of the media cache
// directly, without the preview. Zoom and pan on pixmaps already there: one
// frame of a zoom animation and of a one-to-one pan, painted. The hover
// colour over a 4K view: the whole view rendered per move (the reference)
// beside the 5 x 5 neighbourhood the preview renders. Latencies report p50_ms
// and p95_ms.
#include "GPDevice.h"
#include "GPEngine.h"
#include "HoverColourSampler.h"
#include "MainGraphicsView.h"
#include "OffscreenApplication.h"
#include "RealPreview.h"
#include "RecordingRequestServer.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPainter>
#include <QSignalSpy>

#include <algorithm>
#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

RealPreview& files()
{
    static RealPreview* shared = [] {
        auto* made = new RealPreview;
        made->makeFiles();
        return made;
    }();
    return *shared;
}

void report(benchmark::State& state, std::vector<double> ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, size_t(ms.size() * 0.95))];
}

// Off: no device renders; on: every usable device (PoCL's CPU device here).
bool chooseDevices(bool on)
{
    GPEngine* engine = GPEngine::instance();
    for (const auto& device : engine->allDevices())
        engine->disableDevice(device);
    if (!on)
        return true;
    for (const auto& device : engine->allDevices())
        engine->enableDevice(device);
    return !engine->enabledDevices().isEmpty();
}

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Shown, rendered, at the asked zoom, with nothing running.
bool prepare(RealPreview& p, benchmark::State& state)
{
    p.start(state.range(0) == 0 ? RealPreview::Jpeg : RealPreview::Dng);
    if (!p.waitFor([&] { return !p.preview()->backgroundFittedPixmap().isNull() && !p.cache->isBusy(); })) {
        state.SkipWithError("the first render did not arrive");
        return false;
    }
    if (state.range(1) == 1) {
        MainScene* scene = p.scene();
        scene->zoomToScale(false, scene->oneToOne());
        if (!p.waitFor([&] { return !p.preview()->detailPixmap().isNull() && !p.cache->isBusy(); })) {
            state.SkipWithError("the one-to-one detail did not arrive");
            return false;
        }
    }
    return true;
}

// The files made, the devices chosen, the item shown: false (skipped) otherwise.
bool ready(RealPreview& p, benchmark::State& state)
{
    if (!p.error.isEmpty()) {
        state.SkipWithError(p.error.toStdString().c_str());
        return false;
    }
    if (!chooseDevices(state.range(2) == 1)) {
        state.SkipWithError("no OpenCL device");
        return false;
    }
    if (!prepare(p, state)) {
        p.stop();
        return false;
    }
    return true;
}

void BM_SliderToPreview(benchmark::State& state)
{
    offscreenApplication();
    RealPreview& p = files();
    if (!ready(p, state))
        return;
    QSignalSpy pixmaps(p.scene(), &MainScene::mainPixmapChanged);
    std::vector<double> ms;
    int step = 0;
    for (auto _ : state) {
        pixmaps.clear();
        const auto start = Clock::now();
        p.slider->setValue(++step % 2 ? 50 : -50);
        if (!p.waitFor([&] { return pixmaps.count() > 0; }, 20000)) {
            state.SkipWithError("no new pixmap");
            break;
        }
        const double elapsed = msSince(start);
        state.SetIterationTime(elapsed / 1000.0);
        ms.push_back(elapsed);
        p.waitFor([&] { return !p.cache->isBusy(); });  // the background after a detail
    }
    report(state, ms);
    p.stop();
}

// The reference: the preview's own request, straight to the cache.
void BM_SliderToPreviewDirectRender(benchmark::State& state)
{
    offscreenApplication();
    RealPreview& p = files();
    if (!ready(p, state))
        return;
    struct Client : RequestClient {
        int results = 0;
        void requestFinished(const QVariant&, const QVariant&, const QVariant&) override { ++results; }
    } client;
    client.attachServer(p.cache.get());
    const MediaCacheRequest asked = state.range(1) == 1 ? p.preview()->detailRequest() : p.preview()->backgroundRequest();
    std::vector<double> ms;
    int step = 0;
    for (auto _ : state) {
        MediaParams edit = p.item->params();
        edit.setValue(RealPreview::kExposure, ++step % 2 ? 0.5 : -0.5);
        p.item->setParams(edit);
        MediaCacheRequest request = asked;
        const int before = client.results;
        const auto start = Clock::now();
        p.cache->submitRequest(std::static_pointer_cast<ImageMediaItem>(MediaItem::detachedCopy(p.item)),
                               DisplayParams(), request, &client, QVariant(step), nullptr);
        if (!p.waitFor([&] { return client.results > before; }, 20000)) {
            state.SkipWithError("no result");
            break;
        }
        const double elapsed = msSince(start);
        state.SetIterationTime(elapsed / 1000.0);
        ms.push_back(elapsed);
    }
    report(state, ms);
    p.stop();
}

// A 4000 x 3000 render already shown in a 1000 x 800 view; no server work.
struct CachedView {
    RecordingRequestServer server;
    MainScene scene{QStringLiteral("bench"), nullptr, &server};
    MainGraphicsView view{false};
    CachedView()
    {
        view.setScene(&scene);
        view.resize(1000, 800);
        view.show();
        scene.setViewRect(QRect(0, 0, 1000, 800));
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(4000, 3000));
        scene.setMediaItem(item, QPixmap());
        QCoreApplication::processEvents();
        QImage render(950 * view.devicePixelRatioF(), 713 * view.devicePixelRatioF(), QImage::Format_RGB32);
        QPainter painter(&render);
        painter.fillRect(render.rect(), QLinearGradient(0, 0, render.width(), render.height()));
        painter.end();
        render.setDevicePixelRatio(view.devicePixelRatioF());
        scene.previewItem()->setPlaceholder(QPixmap::fromImage(render));
    }
};

void BM_ZoomAnimationFrame(benchmark::State& state)
{
    offscreenApplication();
    CachedView cached;
    std::vector<double> ms;
    int frame = 0;
    for (auto _ : state) {
        if (frame % 10 == 0) {
            cached.scene.zoomFit();
            cached.scene.zoomBy(true, 4);
        }
        const auto start = Clock::now();
        cached.scene.setZoomAnimation((frame % 10 + 1) / 10.0);
        cached.view.viewport()->repaint();
        const double elapsed = msSince(start);
        state.SetIterationTime(elapsed / 1000.0);
        ms.push_back(elapsed);
        ++frame;
    }
    report(state, ms);
}

void BM_OneToOnePanFrame(benchmark::State& state)
{
    offscreenApplication();
    CachedView cached;
    cached.scene.zoomToScale(false, cached.scene.oneToOne());
    std::vector<double> ms;
    int frame = 0;
    for (auto _ : state) {
        const QPointF pos = cached.scene.previewPos() + QPointF(frame % 40 < 20 ? 7 : -7, 0);
        const auto start = Clock::now();
        cached.scene.movePreviewTo(pos);
        cached.view.viewport()->repaint();
        const double elapsed = msSince(start);
        state.SetIterationTime(elapsed / 1000.0);
        ms.push_back(elapsed);
        ++frame;
    }
    report(state, ms);
}

// A 3840 x 2160 view over a render of its size.
struct HoverView {
    RecordingRequestServer server;
    MainWidget widget{nullptr, &server};
    HoverView()
    {
        widget.resize(3840, 2160);
        widget.show();
        QCoreApplication::processEvents();
        MainScene* scene = widget.mainView()->scene();
        scene->addRect(QRectF(0, 0, 3840, 2160), Qt::NoPen, QBrush(QLinearGradient(0, 0, 3840, 2160)));
    }
};

// The reference: the whole view rendered for every move.
void BM_HoverColourWholeView(benchmark::State& state)
{
    offscreenApplication();
    HoverView hover;
    MainScene* scene = hover.widget.mainView()->scene();
    int move = 0;
    for (auto _ : state) {
        const QRectF rect = scene->sceneRect();
        QImage whole(int(rect.width()), int(rect.height()), QImage::Format_ARGB32);
        QPainter painter(&whole);
        scene->render(&painter, QRectF(whole.rect()), rect, Qt::KeepAspectRatio);
        painter.end();
        QRgb colour = 0;
        HoverColourSampler::sample(whole, QPoint(0, 0), whole.size(), QPointF(100 + move++ % 3000, 500), 1, colour);
        benchmark::DoNotOptimize(colour);
    }
}

void BM_HoverColourNeighbourhood(benchmark::State& state)
{
    offscreenApplication();
    HoverView hover;
    int move = 0;
    for (auto _ : state) {
        hover.widget.onHoverMoved(QPointF(100 + move++ % 3000, 500));
        QCoreApplication::processEvents();
    }
    state.counters["samples"] = hover.widget.hoverSamplesTaken();
}

void latencyArguments(benchmark::internal::Benchmark* b)
{
    for (int device : {0, 1})
        for (int kind : {0, 1})
            for (int zoom : {0, 1})
                b->Args({kind, zoom, device});
}

}  // namespace

BENCHMARK(BM_SliderToPreview)->Apply(latencyArguments)->ArgNames({"dng", "one_to_one", "pocl"})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_SliderToPreviewDirectRender)->Apply(latencyArguments)->ArgNames({"dng", "one_to_one", "pocl"})
    ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ZoomAnimationFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_OneToOnePanFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_HoverColourWholeView)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HoverColourNeighbourhood)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
