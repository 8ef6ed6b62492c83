// Scrolling through presets: the preset grid over 10,000 presets, one step
// of 40 px per iteration (frames come from the pool; the reference builds
// the same cells as new frames each step), and the preset browser's
// relayout of 2,000 tiles, which every resize and expand animation step
// runs (a frame is 16 ms). Painting is the view's and is left out.
//
// The browser's tiles after an image switch: 20 presets in view rendered on
// a 24-megapixel JPEG through the real media cache, switching between two
// such files; the time from the switch until the last tile shows its render
// (p50_ms, p95_ms). Reference in the same run: one render of the same size
// of the switched-to image asked of the cache directly, the floor that
// decoding the file sets.
//
// A preset clicked until the preview shows it: a real click on a tile, the
// real editing window applying the preset to the selected 24-megapixel
// image as one undo step, and the preview's render of the new edit (the
// fitted 1600 x 1067 render the preview asks for on an edit change) from
// the real media cache; two presets clicked in turn (p50_ms, p95_ms).
// Reference in the same run: the same render with the edit set on the item
// directly, without the browser and the window.
#include "GuiBenchMain.h"
#include "BrowseControlFrame.h"
#include "BrowseControlMaster.h"
#include "BrowseGraphicsWidget.h"
#include "BrowseRenderer.h"
#include "BrushPresetManager.h"
#include "Preset.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "MediaCache.h"
#include "MediaCacheRequest.h"
#include "MediaFile.h"
#include "MediaParams.h"
#include "RequestClient.h"
#include "SettingThumbnail.h"
#include "SettingsManager.h"
#include "SettingsScene.h"
#include "SettingsWidget.h"
#include "DisplayParams.h"
#include "EditWindowOverModel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QGraphicsView>
#include <QMouseEvent>
#include <QProcess>
#include <QGraphicsScene>
#include <QTemporaryDir>
#include <QWindow>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Scrolling is measured without renders: a renderer with no cache answers
// every cell with a failure, off the measured step.
class NoLook : public BrowseRenderer
{
public:
    using BrowseRenderer::BrowseRenderer;

protected:
    void applyPreset(MediaCacheRequest&, const Preset*) override {}
};

class Grid : public BrowseGraphicsWidget
{
protected:
    BrowseRenderer* createRenderer() override { return new NoLook(nullptr, this); }
    bool editPreset(const Preset*, QString&, QString&, QString&) override { return false; }
    void removePresetFiles(const Preset*) override {}
};

struct Presets
{
    QTemporaryDir folder;
    BrushPresetManager manager;
    Presets()
    {
        manager.load(false, folder.path(), QString());
        manager.beginUpdate();
        for (int i = 0; i < 10000; ++i) {
            Preset* preset = manager.createPreset(true);
            preset->setPresetName(QStringLiteral("Preset %1").arg(i, 5, 10, QLatin1Char('0')));
            preset->setPresetCategory(QStringLiteral("Category %1").arg(i % 40));
        }
        manager.endUpdate();
    }
};

Presets& presets()
{
    static Presets instance;
    return instance;
}

void BM_GridScrollStep(benchmark::State& state)
{
    QGraphicsScene scene;
    auto* grid = new Grid;
    scene.addItem(grid);
    QWindow window;
    grid->initialize(nullptr, &presets().manager, &window);
    grid->setViewportSize(QSize(400, 800));
    const qreal height = grid->contentSize().height();
    qreal y = 0;
    for (auto _ : state) {
        y = y + 40 > height - 800 ? 0 : y + 40;
        grid->setRevealedRect(QRectF(0, y, 400, 800), false);
    }
    state.counters["frames_made"] = grid->controlMaster()->createdControlFrames();
}
BENCHMARK(BM_GridScrollStep)->Unit(benchmark::kMicrosecond);

void BM_NewFramesPerStep_Reference(benchmark::State& state)
{
    QGraphicsScene scene;
    auto* parent = new QGraphicsWidget;
    scene.addItem(parent);
    const int cells = (800 / 100 + 1) * 4;
    for (auto _ : state) {
        std::vector<BrowseControlFrame*> frames;
        for (int i = 0; i < cells; ++i) {
            auto* frame = new BrowseControlFrame(nullptr, parent);
            frame->setText(QStringLiteral("Preset %1").arg(i));
            frame->setFrameSize(QSizeF(100, 100));
            frame->setPos((i % 4) * 100, (i / 4) * 100);
            frames.push_back(frame);
        }
        for (BrowseControlFrame* frame : frames)
            delete frame;
    }
}
BENCHMARK(BM_NewFramesPerStep_Reference)->Unit(benchmark::kMicrosecond);

void BM_BrowserRelayout2000(benchmark::State& state)
{
    SettingsScene scene(nullptr, nullptr);
    for (int i = 0; i < 2000; ++i)
        scene.addSetting(QStringLiteral(">/p%1.r1o").arg(i), QStringLiteral("Category %1").arg(i % 25), false, false,
                         QStringLiteral("Preset %1").arg(i), QString());
    // Every category open: all 2000 tiles are laid out.
    for (const QString& name : scene.categoryNames())
        scene.setCategoryExpanded(name, true);
    int width = 300;
    for (auto _ : state) {
        width = width == 300 ? 301 : 300;
        scene.setViewWidth(width);
    }
}
BENCHMARK(BM_BrowserRelayout2000)->Unit(benchmark::kMicrosecond);

struct BrowserOnTwoImages
{
    QTemporaryDir root;
    QStringList files;
    std::unique_ptr<SettingsManager> library;
    std::unique_ptr<SettingsWidget> panel;
    bool ready = false;

    BrowserOnTwoImages()
    {
        registerEditParameters();
        const QString factory = root.filePath(QStringLiteral("factory/Lumivane"));
        const QString user = root.filePath(QStringLiteral("user/Lumivane"));
        QDir().mkpath(factory);
        QDir().mkpath(user);
        for (int i = 0; i < 20; ++i) {
            MediaParams edit;
            edit.setValue(fourCharCode("EXva"), 5 + i * 4);
            edit.setSettingInfo(QStringLiteral("Look %1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Looks"),
                                QString());
            edit.saveToFile(factory + QStringLiteral("/Looks__Look %1.r1o").arg(i, 2, 10, QLatin1Char('0')),
                            QStringLiteral("Lumivane"));
        }
        for (const char* gradient : {"gradient:#202020-#e0e0e0", "gradient:#604020-#20a0e0"}) {
            const QString path = root.filePath(QStringLiteral("image%1.jpg").arg(files.size()));
            if (QProcess::execute(QStringLiteral("convert"), {QStringLiteral("-size"), QStringLiteral("6000x4000"),
                                                              QLatin1String(gradient), path})
                != 0)
                return;
            files << path;
        }
        library = std::make_unique<SettingsManager>(factory, user);
        QElapsedTimer clock;
        clock.start();
        while (library->isVerifying() && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        SettingsManager::setInstance(library.get());
        panel = std::make_unique<SettingsWidget>(library.get(), nullptr);
        panel->resize(360, 2600);
        panel->show();
        QCoreApplication::processEvents();
        // The category open, as a user browsing it has it.
        for (const QString& name : panel->scene()->categoryNames())
            panel->scene()->setCategoryExpanded(name, true);
        ready = panel->scene()->settingKeys().size() == 20;
    }
    ~BrowserOnTwoImages()
    {
        panel.reset();
        SettingsManager::setInstance(nullptr);
    }

    std::shared_ptr<ImageMediaItem> item(int which) const
    {
        auto made = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(6000, 4000));
        made->setMasterId(made->id());
        const QFileInfo info(files.at(which));
        MediaFile file(FilePathString(info.path() + QLatin1Char('/'), info.fileName()));
        file.setFileType(3);
        made->setMediaFile(file);
        made->setFolder(info.path() + QLatin1Char('/'));
        made->setFileName(info.fileName());
        made->setFilled(true);
        return made;
    }
};

BrowserOnTwoImages& browser()
{
    static BrowserOnTwoImages* shared = new BrowserOnTwoImages;
    return *shared;
}

void reportLatencies(benchmark::State& state, std::vector<double> ms)
{
    if (ms.empty())
        return;
    std::sort(ms.begin(), ms.end());
    state.counters["p50_ms"] = ms[ms.size() / 2];
    state.counters["p95_ms"] = ms[std::min(ms.size() - 1, size_t(ms.size() * 0.95))];
}

void BM_BrowserTwentyTilesAfterImageSwitch(benchmark::State& state)
{
    BrowserOnTwoImages& b = browser();
    if (!b.ready) {
        state.SkipWithError("no browser over two JPEGs (ImageMagick's convert missing?)");
        return;
    }
    SettingsScene* scene = b.panel->scene();
    std::vector<double> ms;
    int which = 0;
    for (auto _ : state) {
        which = 1 - which;
        QElapsedTimer clock;
        clock.start();
        scene->setCurrentItem(b.item(which));
        scene->updateVisibleThumbnails();
        const auto done = [scene] {
            for (const QString& key : scene->settingKeys())
                if (scene->thumbnail(key)->needsRender())
                    return false;
            return true;
        };
        while (!done() && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        const double elapsed = clock.nsecsElapsed() / 1e6;
        state.SetIterationTime(elapsed / 1000);
        ms.push_back(elapsed);
        if (!scene->currentItem())
            state.counters["image_dropped"] += 1;
    }
    reportLatencies(state, ms);
}
BENCHMARK(BM_BrowserTwentyTilesAfterImageSwitch)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The whole image at that size with its current edit, as an image.
MediaCacheRequest wholeImageRequest(int kind, const QSize& size)
{
    MediaCacheRequest request;
    request.kind = kind;
    request.targetSize = size;
    request.targetArea = IntRect(0, 0, size.width(), size.height());
    request.applyCurrentEdit = true;
    request.maxChannelValue = 255;
    request.toImage = true;
    return request;
}

// One render of the tile's size, without a preset, straight from the cache.
class OneRender : public RequestClient
{
public:
    bool finished = false;
    void requestFinished(const QVariant&, const QVariant&, const QVariant&) override { finished = true; }
};

void BM_OneTileRenderAfterImageSwitch_Reference(benchmark::State& state)
{
    BrowserOnTwoImages& b = browser();
    if (!b.ready) {
        state.SkipWithError("no browser over two JPEGs");
        return;
    }
    const QSize tile = b.panel->scene()->thumbnailPixelSize();
    std::vector<double> ms;
    int which = 0;
    for (auto _ : state) {
        which = 1 - which;
        OneRender client;
        client.attachServer(MediaCache::instance());
        MediaCacheRequest request = wholeImageRequest(MediaCacheRequest::SettingThumbnail, tile);
        QElapsedTimer clock;
        clock.start();
        DisplayParams display;
        display.detach();
        MediaCache::instance()->submitRequest(b.item(which), display, request, &client, QVariant(1), nullptr);
        while (!client.finished && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        const double elapsed = clock.nsecsElapsed() / 1e6;
        state.SetIterationTime(elapsed / 1000);
        ms.push_back(elapsed);
    }
    reportLatencies(state, ms);
}
BENCHMARK(BM_OneTileRenderAfterImageSwitch_Reference)->UseManualTime()->Iterations(10)->Unit(benchmark::kMillisecond);

// The preview's render of the current image's edit: what the preview
// asks the cache for, fitted into 1600 x 1067, when the edit changes.
class PreviewRender : public RequestClient
{
public:
    bool finished = false;
    void requestFinished(const QVariant&, const QVariant&, const QVariant&) override { finished = true; }

    double renderMs(const ImageMediaItemPtr& item)
    {
        finished = false;
        attachServer(MediaCache::instance());
        MediaCacheRequest request = wholeImageRequest(MediaCacheRequest::FullResPreview, QSize(1600, 1067));
        request.sourceArea = request.targetArea;
        DisplayParams display;
        display.detach();
        QElapsedTimer clock;
        clock.start();
        MediaCache::instance()->submitRequest(item, display, request, this, QVariant(2), nullptr);
        while (!finished && clock.elapsed() < 30000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
        return clock.nsecsElapsed() / 1e6;
    }
};

struct WindowOverTheImage
{
    SimpleMediaItemsModel model;
    Undoer undoer;
    FilterWindow window{nullptr, nullptr};
    std::shared_ptr<ImageMediaItem> image;

    explicit WindowOverTheImage(BrowserOnTwoImages& b)
    {
        image = b.item(0);
        model.appendMediaItem(image);
        attachWindow(window, model, undoer);
        model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    }
};

void BM_PresetClickToPreviewUpdated(benchmark::State& state)
{
    BrowserOnTwoImages& b = browser();
    if (!b.ready) {
        state.SkipWithError("no browser over two JPEGs");
        return;
    }
    WindowOverTheImage w(b);
    // As the window's assembly wires them.
    const auto apply = QObject::connect(b.library.get(), &SettingsManager::newParametersFromSettingsManager,
                                        &w.window, [&w](const MediaParamsPtr& params, bool layer, bool user) {
                                            w.window.onNewParametersFromSettingsManager(*params, layer, user);
                                        });
    const auto undo = QObject::connect(b.panel.get(), &SettingsWidget::AddUndoStep, &w.window,
                                       &FilterWindow::AddStepToUndoStack);
    SettingsScene* scene = b.panel->scene();
    PreviewRender preview;
    bool changed = false;
    const auto follow = QObject::connect(&w.model, &QAbstractItemModel::dataChanged, [&] { changed = true; });
    // Warm: the image decoded once, as it is while the user looks at it.
    preview.renderMs(w.image);
    const QStringList keys = scene->settingKeys();
    std::vector<double> ms;
    int which = 0;
    for (auto _ : state) {
        which = 1 - which;
        SettingThumbnail* tile = scene->thumbnail(keys.at(which * 5));
        QWidget* viewport = b.panel->view()->viewport();
        const QPoint at = b.panel->view()->mapFromScene(tile->sceneBoundingRect().center());
        changed = false;
        QElapsedTimer clock;
        clock.start();
        QMouseEvent press(QEvent::MouseButtonPress, at, viewport->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, viewport->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &press);
        QCoreApplication::sendEvent(viewport, &release);
        if (!changed) {
            state.SkipWithError("the click changed no edit");
            break;
        }
        preview.renderMs(w.image);
        const double elapsed = clock.nsecsElapsed() / 1e6;
        state.SetIterationTime(elapsed / 1000);
        ms.push_back(elapsed);
    }
    state.counters["undo_steps"] = w.undoer.undoCount();
    QObject::disconnect(apply);
    QObject::disconnect(undo);
    QObject::disconnect(follow);
    reportLatencies(state, ms);
}
BENCHMARK(BM_PresetClickToPreviewUpdated)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_PreviewOfAnEditSetDirectly_Reference(benchmark::State& state)
{
    BrowserOnTwoImages& b = browser();
    if (!b.ready) {
        state.SkipWithError("no browser over two JPEGs");
        return;
    }
    const std::shared_ptr<ImageMediaItem> image = b.item(0);
    PreviewRender preview;
    preview.renderMs(image);
    std::vector<double> ms;
    int which = 0;
    for (auto _ : state) {
        which = 1 - which;
        MediaParams edit;
        edit.setValue(fourCharCode("EXva"), which ? 5 : 25);
        QElapsedTimer clock;
        clock.start();
        image->setParams(edit);
        preview.renderMs(image);
        const double elapsed = clock.nsecsElapsed() / 1e6;
        state.SetIterationTime(elapsed / 1000);
        ms.push_back(elapsed);
    }
    reportLatencies(state, ms);
}
BENCHMARK(BM_PreviewOfAnEditSetDirectly_Reference)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return runGuiBenchmarks(argc, argv);
}
