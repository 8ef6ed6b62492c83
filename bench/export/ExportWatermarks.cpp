// The export render of a 24-megapixel JPEG through the media cache (read,
// render, output conversion) without a watermark, with a text watermark and
// with a text and a logo watermark; the goal is under 10 % extra for the
// watermarks (the file encoding, which would make the share smaller, is
// left out). Beside them, opening "Export to Folder" with its restore and
// summaries (goal under 100 ms), and dragging the watermark editor's handle
// until its preview shows the item in the new place (goal p95 under 100 ms),
// beside the same preview drawn again for a change without a watermark.

#include <benchmark/benchmark.h>

#include "BFImageBufferMetaType.h"
#include "BenchHome.h"
#include "ColorManager.h"
#include "DisplayParams.h"
#include "FilePathString.h"
#include "ImageMediaItem.h"
#include "MediaCache.h"
#include "MediaCacheRequest.h"
#include "OffscreenApplication.h"
#include "RequestClient.h"
#include "SaveDialog.h"
#include "EditWatermarks.h"
#include "MainScene.h"
#include "PositionRotationGraphicsItem.h"
#include "PreviewItem.h"
#include "WatermarkItem.h"
#include "WatermarkPreset.h"
#include "WatermarkPresetManager.h"
#include "WatermarkItemSettings.h"
#include "ApplyWatermarks.h"
#include "MediaParams.h"
#include "WatermarkStage.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>

#include <algorithm>
#include <functional>
#include <vector>

#include <cstring>
#include <memory>

namespace {

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;

class Waiter : public RequestClient
{
public:
    void requestFinished(const QVariant& result, const QVariant&, const QVariant&) override
    {
        last = result;
        done = true;
    }
    QVariant last;
    bool done = false;
};

struct Setup {
    BenchHome home;
    QTemporaryDir files;
    std::unique_ptr<MediaCache> cache;
    std::shared_ptr<ImageMediaItem> item;
    bool ready = false;

    Setup()
    {
        offscreenApplication();
        home.settle();
        const QString photo = QDir(files.path()).filePath("photo.jpg");
        const QString logo = QDir(files.path()).filePath("logo.png");
        // A 24-megapixel photograph with detail, and a small logo with alpha.
        ready = QProcess::execute("convert", {"-size", "6000x4000", "plasma:fractal", "-quality", "90", photo}) == 0
                && QProcess::execute("convert", {"-size", "400x200", "xc:none", "-fill", "#ff000080", "-draw",
                                                 "circle 200,100 200,10", logo})
                       == 0;
        WatermarkStage::setImageFolder(files.path());
        MediaCache::Options options;
        options.workerCount = 1;
        options.renderThreads = 8;
        options.ramCacheBytes = 64LL * 1048576;
        cache = std::make_unique<MediaCache>(options);
        item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(kWidth, kHeight));
        item->setMasterId(item->id());
        item->setFolder(files.path());
        item->setFileName("photo.jpg");
        item->setFilePath(FilePathString(photo));
    }
};

Setup& setup()
{
    static Setup s;
    return s;
}

QList<WatermarkItemSettings> watermarks(int kind)
{
    QList<WatermarkItemSettings> items;
    if (kind >= 1) {
        WatermarkItemSettings text;
        text.text = QStringLiteral("(c) 2026 Lumivane");
        text.size = 10;
        text.anchor = 33;
        text.opacity = 80;
        text.shadowEnable = true;
        text.shadowOffsetX = 4;
        text.shadowOffsetY = 4;
        text.shadowBlur = 20;
        text.textStyle.font = QStringLiteral("DejaVu Sans");
        text.textStyle.color = Qt::white;
        items.append(text);
    }
    if (kind >= 2) {
        WatermarkItemSettings logo;
        logo.type = WatermarkImage;
        logo.image = QStringLiteral("logo.png");
        logo.size = 15;
        // Kind 3 puts the logo in the text's corner: the stage's float work
        // then covers one corner instead of the box spanning both.
        logo.anchor = kind == 3 ? 33 : 12;
        if (kind == 3)
            logo.offsetY = -20;
        items.append(logo);
    }
    return items;
}

// One whole export render of the photograph; the failure, or null.
const char* exportOnce(Setup& s, const DisplayParams& display, Waiter& waiter)
{
    MediaCacheRequest request;
    request.kind = MediaCacheRequest::FinalRendering;
    request.targetSize = QSize(kWidth, kHeight);
    request.targetArea = IntRect(0, 0, kWidth, kHeight);
    request.wholeImage = true;
    request.applyCurrentEdit = true;
    request.colorSpace = 1000;
    request.maxChannelValue = 255;
    request.dropAlpha = true;
    waiter.done = false;
    if (!s.cache->submitRequest(std::dynamic_pointer_cast<ImageMediaItem>(MediaItem::detachedCopy(s.item)), display,
                                request, &waiter, QVariant(), nullptr))
        return "the render could not be requested";
    while (!waiter.done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const bool made = bool(waiter.last.value<BFImageBufferPtr>());
    waiter.last = QVariant();
    return made ? nullptr : "the render failed";
}

void ExportRender(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("ImageMagick could not make the files");
        return;
    }
    DisplayParams display;
    display.setWatermarkItems(watermarks(int(state.range(0))));
    Waiter waiter;
    waiter.attachServer(s.cache.get());
    for (auto _ : state) {
        if (const char* failure = exportOnce(s, display, waiter)) {
            state.SkipWithError(failure);
            return;
        }
    }
}
BENCHMARK(ExportRender)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(5.0);

// The same three exports taken in turn, round after round, so that a busy
// machine's drift falls on all of them alike: the medians and the extra of
// each watermark kind over the plain export of the same rounds.
void ExportRenderInTurn(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("ImageMagick could not make the files");
        return;
    }
    const int kinds[] = {0, 1, 2, 3};
    std::vector<double> times[4];
    Waiter waiter;
    waiter.attachServer(s.cache.get());
    for (auto _ : state) {
        for (int kind : kinds) {
            DisplayParams display;
            display.setWatermarkItems(watermarks(kind));
            QElapsedTimer timer;
            timer.start();
            if (const char* failure = exportOnce(s, display, waiter)) {
                state.SkipWithError(failure);
                return;
            }
            times[kind].push_back(timer.nsecsElapsed() / 1e6);
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double plain = median(times[0]);
    state.counters["none_ms"] = plain;
    state.counters["text_ms"] = median(times[1]);
    state.counters["text_logo_ms"] = median(times[2]);
    state.counters["logo_by_text_ms"] = median(times[3]);
    if (plain > 0) {
        state.counters["text_extra_pct"] = 100.0 * (median(times[1]) - plain) / plain;
        state.counters["text_logo_extra_pct"] = 100.0 * (median(times[2]) - plain) / plain;
        state.counters["logo_by_text_extra_pct"] = 100.0 * (median(times[3]) - plain) / plain;
    }
}
BENCHMARK(ExportRenderInTurn)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);

// The watermark stage alone on a finished 24-megapixel 8-bit render: the
// whole of the extra work a watermark adds to an export.
void WatermarksOnAFinishedRender(benchmark::State& state)
{
    setup();
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(1000);
    auto render = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, kWidth, kHeight), 1);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<uint8_t>(*render, x, y, c) = uint8_t((x + y * 3 + c * 50) & 0xff);
    MediaParams params;
    params.displayParams().setWatermarkItems(watermarks(int(state.range(0))));
    for (auto _ : state)
        benchmark::DoNotOptimize(ApplyWatermarks(render, render->area, 8, params, nullptr, nullptr));
}
BENCHMARK(WatermarksOnAFinishedRender)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor of the stage: converting the same render into the 16-bit
// ProPhoto form a watermarked result has.
void ConversionToTheWatermarkForm(benchmark::State& state)
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(1000);
    auto render = std::make_shared<BFImageBuffer>(organization, IntRect(0, 0, kWidth, kHeight), 1);
    std::memset(render->data, 100, render->bufferSize);
    PixelOrganization proPhoto(organization);
    proPhoto.SetColorSpace(1003);
    ColorManager& colours = ColorManager::instance();
    const auto transform = colours.getColorTransform(colours.standardProfile(1000), 1, 255, false,
                                                     colours.standardProfile(1003), 2, 32768, false, 0, true);
    for (auto _ : state) {
        BFImageBuffer out(proPhoto, render->area, 2);
        benchmark::DoNotOptimize(ColorManager::transformImage(transform, *render, out));
    }
}
BENCHMARK(ConversionToTheWatermarkForm)->Unit(benchmark::kMillisecond)->UseRealTime();

void OpenSaveDialog(benchmark::State& state)
{
    setup();
    MediaList items{setup().item};
    for (auto _ : state) {
        SaveDialog dialog(nullptr, items, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
        dialog.show();
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(dialog.summary(QStringLiteral("Image Sizing")));
    }
}
BENCHMARK(OpenSaveDialog)->Unit(benchmark::kMillisecond)->UseRealTime();

// Waits for the editor's preview to be drawn again; false after 10 s.
bool waitForPreview(MainScene* scene, const std::function<void()>& change)
{
    bool drawn = false;
    const QMetaObject::Connection connection =
        QObject::connect(scene, &MainScene::mainPixmapChanged, [&drawn] { drawn = true; });
    change();
    QElapsedTimer waited;
    waited.start();
    while (!drawn && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QObject::disconnect(connection);
    return drawn;
}

// Arg 1: a move of the handle of a text item (with its shadow) to the
// preview drawn with the item there. Arg 0, the reference: the same preview
// drawn again for a display change with no watermark item.
void EditorHandleDrag(benchmark::State& state)
{
    Setup& s = setup();
    if (!s.ready) {
        state.SkipWithError("ImageMagick could not make the files");
        return;
    }
    const bool drag = state.range(0) == 1;
    WatermarkPresetManager manager;
    manager.updateImageFolder(s.files.path());
    EditWatermarks editor({s.item}, &manager, nullptr, s.cache.get());
    editor.resize(1000, 600);
    MainScene* scene = editor.previewScene();
    if (!waitForPreview(scene, [&editor] { editor.show(); })) {
        state.SkipWithError("the editor's preview was not drawn");
        return;
    }
    if (drag) {
        editor.scratchPreset()->prependWatermarkItem();
        editor.scratchPreset()->setShadowEnable(0, true);
        editor.itemWidget(0)->findChild<QToolButton*>("moveRotateButton")->click();
        waitForPreview(scene, [] {});
    }
    std::vector<double> times;
    bool grain = false;
    int step = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const bool drawn = waitForPreview(scene, [&] {
            if (drag) {
                // What the handle's signals carry during a drag.
                editor.onMoveBegin();
                editor.onMoveDelta(QPointF(step % 2 ? -40 : 40, 0), Qt::NoModifier);
                editor.onMoveEnd();
            } else {
                DisplayParams display;
                display.setGrain(grain = !grain);
                scene->setDisplayParams(display);
            }
        });
        ++step;
        if (!drawn) {
            state.SkipWithError("the preview was not drawn again");
            return;
        }
        times.push_back(timer.nsecsElapsed() / 1e6);
        state.SetIterationTime(times.back() / 1000.0);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        state.counters["p95_ms"] = times[std::min(times.size() - 1, size_t(times.size() * 0.95))];
        state.counters["median_ms"] = times[times.size() / 2];
    }
    if (drag && qEnvironmentVariableIsSet("LV_BENCH_GRAB"))
        editor.grab().save(qEnvironmentVariable("LV_BENCH_GRAB"));
}
BENCHMARK(EditorHandleDrag)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(40);

} // namespace

BENCHMARK_MAIN();
