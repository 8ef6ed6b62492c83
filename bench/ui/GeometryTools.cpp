// What a user feels of the crop and transform tool: the frame time of a crop
// corner drag (/0) and of a rotation drag (/1), and of a rotation slider
// step (the full picture's warp after the pause apart), on a 24 MP image turned by 30 degrees with a vertical keystone
// of 0.6, the crop constrained to the image, on three selected images (each
// move: the drag geometry, the preview edits of the three items, the warp
// of the overlay's proxy and the repaint of the view), beside the repaint of
// the same view with the picture moved as a plain pixmap item. Each reports
// its 95th percentile in milliseconds as p95_ms. Also the longest GUI-thread
// stall of closing the tool over 20 selected images (the commit of all of
// them as one undo step) as max_ms, beside one plain setItemsRenderParams of
// the same 20 edits. And the Spot Heal brush slider: each step of a held
// size slider (a real move of it) until the view over the 24 MP image's
// preview picture has repainted the brush shown at its centre, beside the
// repaint of the same view without the tool.
#include "EditBenchMain.h"
#include "EditParameterKeys.h"
#include "ImageMediaItem.h"
#include "MainScene.h"
#include "MediaFile.h"
#include "Percentile95.h"
#include "SimpleMediaItemsModel.h"
#include "SliderControl.h"
#include "SpotFixControl.h"
#include "TransformParameterControl.h"
#include "TransformPreviewControl.h"
#include "Transformer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsPixmapItem>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace {

const QRectF kShown(100, 100, 900, 600);

QImage picture()
{
    QImage image(1500, 1000, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1500, 1000);
    gradient.setColorAt(0, QColor(40, 90, 160));
    gradient.setColorAt(1, QColor(230, 190, 90));
    painter.fillRect(image.rect(), gradient);
    return image;
}

struct View
{
    MainScene scene{QStringLiteral("bench-geometry")};
    QGraphicsView view;
    View()
    {
        scene.setSceneRect(0, 0, 1200, 800);
        view.setScene(&scene);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFixedSize(1200, 800);
        view.show();
        QCoreApplication::processEvents();
    }
    void move(const QPointF& scenePoint)
    {
        const QPoint at = view.mapFromScene(scenePoint);
        QMouseEvent event(QEvent::MouseMove, at, view.viewport()->mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &event);
        view.viewport()->repaint();
    }
};

// Three selected 24 MP images turned by 30 degrees with a vertical keystone
// of 0.6, the panel with its overlay on an image item of the view.
struct TurnedImages
{
    SimpleMediaItemsModel model;
    View v;
    std::unique_ptr<TransformParameterControl> panel;
    explicit TurnedImages(const QImage& shown)
    {
        for (int i = 0; i < 3; ++i) {
            auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(6000, 4000));
            item->setMediaFile(
                MediaFile(FilePathString(QStringLiteral("/bench/"), QStringLiteral("%1.jpg").arg(i))));
            item->setFilled(true);
            TransformParameters t;
            t.setRotation(1, 30);
            t.setVerticalKeystone(1, 0.6);
            item->params().setValue(0, EditKey::Transform, t.toJsonString());
            model.appendMediaItem(item);
        }
        model.selectionModel()->select(QItemSelection(model.index(0, 0), model.index(2, 0)),
                                       QItemSelectionModel::Select);
        model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::NoUpdate);
        panel = std::make_unique<TransformParameterControl>(&model, true);
        QGraphicsRectItem* image = v.scene.addRect(QRectF(QPointF(0, 0), kShown.size()), Qt::NoPen);
        image->setPos(kShown.topLeft());
        panel->previewControl()->setParentItem(image);
        panel->previewControl()->setImage(shown);
        panel->expandedChanged(true);
    }
    ~TurnedImages() { panel->expandedChanged(false); }

    // The panel's rotation slider; null, with the benchmark skipped, when
    // the panel has none.
    SliderControl* rotationSlider(benchmark::State& state) const
    {
        auto* slider = panel->findChild<SliderControl*>(QStringLiteral("rotationSlider"));
        if (!slider)
            state.SkipWithError("the panel has no rotation slider");
        return slider;
    }
};

void BM_TransformOverlayCornerDrag(benchmark::State& state)
{
    TurnedImages images(picture());
    View& v = images.v;
    TransformParameterControl& panel = *images.panel;
    const QRectF crop = panel.previewControl()->cropRect().translated(kShown.topLeft());
    // range 0: the crop's corner; 1: outside the frame, a rotation (every
    // move warps the proxy again).
    const bool rotating = state.range(0) == 1;
    const QPointF corner = rotating ? QPointF(kShown.right() + 60, kShown.center().y()) : crop.bottomRight();
    const QPoint press = v.view.mapFromScene(corner);
    QMouseEvent down(QEvent::MouseButtonPress, press, v.view.viewport()->mapToGlobal(press), Qt::LeftButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(v.view.viewport(), &down);
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        const double t = (step++ % 60) / 60.0 * 2 * M_PI;
        QElapsedTimer clock;
        clock.start();
        if (rotating)
            v.move(kShown.center() + QPointF(510 * std::cos(0.15 * std::sin(t)), 510 * std::sin(0.15 * std::sin(t))));
        else
            v.move(corner + QPointF(-120 + 80 * std::cos(t), -80 + 60 * std::sin(t)));
        times.push_back(elapsedMs(clock));
    }
    QMouseEvent up(QEvent::MouseButtonRelease, press, v.view.viewport()->mapToGlobal(press), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(v.view.viewport(), &up);
    reportP95(state, times);
}
BENCHMARK(BM_TransformOverlayCornerDrag)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(300);

// A step of the rotation slider while it is dragged, until the view has
// repainted the overlay with the proxy warped anew (the three previews
// written on the way).
void BM_TransformSliderStepRepaint(benchmark::State& state)
{
    TurnedImages images(picture());
    SliderControl* rotation = images.rotationSlider(state);
    if (!rotation)
        return;
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        rotation->setValueQuietly(25 + (step++ % 100) * 0.1);
        images.v.view.viewport()->repaint();
        times.push_back(elapsedMs(clock));
    }
    emit rotation->mouseWasReleased();
    reportP95(state, times);
}
BENCHMARK(BM_TransformSliderStepRepaint)->Unit(benchmark::kMillisecond)->Iterations(200);

// After the pause that follows the last step, the whole preview picture
// (1800 x 1200, a HiDPI preview of the 24 MP image) warped in the background
// until the view shows it: the time past the one-second pause.
void BM_TransformFullPixmapAfterPause(benchmark::State& state)
{
    TurnedImages images(picture().scaled(1800, 1200));
    SliderControl* rotation = images.rotationSlider(state);
    TransformPreviewControl* overlay = images.panel->previewControl();
    if (!rotation)
        return;
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        rotation->setValueQuietly(25 + (step++ % 10));
        emit rotation->mouseWasReleased();
        QElapsedTimer clock;
        clock.start();
        while (!overlay->isFullResolution() && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        images.v.view.viewport()->repaint();
        times.push_back(elapsedMs(clock) - 1000.0);
    }
    reportP95(state, times);
}
BENCHMARK(BM_TransformFullPixmapAfterPause)->Unit(benchmark::kMillisecond)->Iterations(8);

// The same warp of the whole picture made directly on this thread.
void BM_WarpWholePicture_Reference(benchmark::State& state)
{
    const QImage shown = picture().scaled(1800, 1200);
    TransformParameters t;
    t.setVerticalKeystone(1, 0.6);
    Transformer transformer;
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        t.setRotation(1, 25 + (step++ % 10));
        QElapsedTimer clock;
        clock.start();
        QImage out;
        transformer.transformImage(t, 1, QSize(6000, 4000), shown, out);
        benchmark::DoNotOptimize(out);
        times.push_back(elapsedMs(clock));
    }
    reportP95(state, times);
}
BENCHMARK(BM_WarpWholePicture_Reference)->Unit(benchmark::kMillisecond)->Iterations(8);

void BM_MovedPixmapRepaint_Reference(benchmark::State& state)
{
    View v;
    auto* item = v.scene.addPixmap(QPixmap::fromImage(picture().scaled(900, 600)));
    item->setPos(kShown.topLeft());
    std::vector<double> times;
    int step = 0;
    for (auto _ : state) {
        const double t = (step++ % 60) / 60.0 * 2 * M_PI;
        QElapsedTimer clock;
        clock.start();
        item->setPos(kShown.topLeft() + QPointF(20 * std::cos(t), 20 * std::sin(t)));
        v.view.viewport()->repaint();
        times.push_back(elapsedMs(clock));
    }
    reportP95(state, times);
}
BENCHMARK(BM_MovedPixmapRepaint_Reference)->Unit(benchmark::kMillisecond)->Iterations(300);

// Twenty selected 24 MP images with a preview of a 12 degree turn.
struct TwentyImages
{
    SimpleMediaItemsModel model;
    MediaList all;
    QList<std::shared_ptr<ImageMediaItem>> items;
    TwentyImages()
    {
        for (int i = 0; i < 20; ++i) {
            auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 1, 1, QSize(6000, 4000));
            item->setMediaFile(MediaFile(FilePathString(QStringLiteral("/bench/"), QStringLiteral("%1.jpg").arg(i))));
            item->setFilled(true);
            model.appendMediaItem(item);
            all.append(item);
            items.append(item);
        }
        model.selectionModel()->select(QItemSelection(model.index(0, 0), model.index(19, 0)),
                                       QItemSelectionModel::Select);
        model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::NoUpdate);
    }
};

void BM_CloseToolOverTwentyImages(benchmark::State& state)
{
    TwentyImages images;
    View v;
    TransformParameterControl panel(&images.model, true);
    QGraphicsRectItem* image = v.scene.addRect(QRectF(QPointF(0, 0), kShown.size()), Qt::NoPen);
    image->setPos(kShown.topLeft());
    panel.previewControl()->setParentItem(image);
    panel.previewControl()->setImage(picture());
    std::vector<double> times;
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        panel.expandedChanged(true);
        panel.parameters().setRotation(1, 10 + (turn++ % 5));
        panel.applyToSelection();
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        panel.expandedChanged(false);
        times.push_back(elapsedMs(clock));
    }
    state.counters["max_ms"] = *std::max_element(times.begin(), times.end());
    reportP95(state, times);
}
BENCHMARK(BM_CloseToolOverTwentyImages)->Unit(benchmark::kMillisecond)->Iterations(30);

void BM_SetTwentyEdits_Reference(benchmark::State& state)
{
    TwentyImages images;
    std::vector<double> times;
    int turn = 0;
    for (auto _ : state) {
        state.PauseTiming();
        TransformParameters t;
        t.setRotation(1, 10 + (turn++ % 5));
        for (const auto& item : images.items)
            item->params().setValue(0, EditKey::Transform, t.toJsonString());
        state.ResumeTiming();
        QElapsedTimer clock;
        clock.start();
        images.model.setItemsRenderParams(images.all, QStringLiteral("Transform;;Changed"), false);
        times.push_back(elapsedMs(clock));
    }
    state.counters["max_ms"] = *std::max_element(times.begin(), times.end());
    reportP95(state, times);
}
BENCHMARK(BM_SetTwentyEdits_Reference)->Unit(benchmark::kMillisecond)->Iterations(30);

// The preview picture of a 24 MP image (1800 x 1200) filling the view.
struct ShownPicture
{
    View v;
    ShownPicture()
    {
        QGraphicsPixmapItem* shown = v.scene.addPixmap(QPixmap::fromImage(picture().scaled(1800, 1200)));
        shown->setTransformationMode(Qt::SmoothTransformation);
        shown->setScale(1200.0 / 1800);
        QCoreApplication::processEvents();
    }
};

void sendMouse(QWidget* to, QEvent::Type type, const QPoint& at, Qt::MouseButton button, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, to->mapToGlobal(at), button, held, Qt::NoModifier);
    QApplication::sendEvent(to, &event);
}

void BM_SpotBrushSliderStepRepaint(benchmark::State& state)
{
    SimpleMediaItemsModel model;
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(6000, 4000));
    item->setFilled(true);
    model.appendMediaItem(item);
    model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    ShownPicture p;
    SpotFixControl control(&model);
    p.v.scene.addItem(&control);
    control.setImageRect(QRectF(0, 0, 1200, 800));
    control.QWidget::show();
    QCoreApplication::processEvents();
    auto* sizeSlider = control.findChild<SliderControl*>(QStringLiteral("brushSizeSlider"));
    QSlider* handle = sizeSlider ? sizeSlider->findChild<QSlider*>() : nullptr;
    if (!handle) {
        state.SkipWithError("the panel has no brush size slider");
        p.v.scene.removeItem(&control);
        return;
    }
    const QRect groove = handle->rect();
    const QPoint start(groove.left() + groove.width() / 4, groove.center().y());
    sendMouse(handle, QEvent::MouseButtonPress, start, Qt::LeftButton, Qt::LeftButton);
    if (!control.isBrushCursorShown())
        state.SkipWithError("the brush is not shown while the slider is held");
    std::vector<double> times;
    int step = 0;
    int resized = 0;
    double size = sizeSlider->currentValue();
    for (auto _ : state) {
        // To and fro over half the groove, a pixel a step.
        const int offset = step % 200 < 100 ? step % 100 : 100 - step % 100;
        ++step;
        QElapsedTimer clock;
        clock.start();
        sendMouse(handle, QEvent::MouseMove, start + QPoint(offset * groove.width() / 200, 0), Qt::NoButton,
                  Qt::LeftButton);
        p.v.view.viewport()->repaint();
        times.push_back(elapsedMs(clock));
        resized += sizeSlider->currentValue() != size;
        size = sizeSlider->currentValue();
    }
    // How many steps gave the brush a new size (the rest were within one slider unit).
    state.counters["resized_steps"] = resized;
    sendMouse(handle, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    p.v.scene.removeItem(&control);
    reportP95(state, times);
}
BENCHMARK(BM_SpotBrushSliderStepRepaint)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_PreviewRepaint_Reference(benchmark::State& state)
{
    ShownPicture p;
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        p.v.view.viewport()->repaint();
        times.push_back(elapsedMs(clock));
    }
    reportP95(state, times);
}
BENCHMARK(BM_PreviewRepaint_Reference)->Unit(benchmark::kMillisecond)->Iterations(300);

} // namespace

int main(int argc, char** argv)
{
    return runEditBenchmarks(argc, argv, [] { return 0; });
}
