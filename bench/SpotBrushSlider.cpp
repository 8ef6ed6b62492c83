// What a user sees while dragging a Spot Heal brush slider: the brush is
// drawn at the centre of the preview and follows the slider. Each step is a
// real move of the held size slider, timed until the view over a 24 MP
// image's preview picture (1800 x 1200 shown at 1200 x 800) has repainted
// with the brush at its new size. Beside it in the same run, the repaint of
// the same view without the tool. Each reports its 95th percentile in
// milliseconds as p95_ms.
#include "EditBenchMain.h"
#include "EditParameterTable.h"
#include "ImageMediaItem.h"
#include "MainScene.h"
#include "Percentile95.h"
#include "SimpleMediaItemsModel.h"
#include "SliderControl.h"
#include "SpotFixControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsPixmapItem>
#include <QGraphicsView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

const QRectF kShown(0, 0, 1200, 800);

QPixmap picture()
{
    QImage image(1800, 1200, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 1800, 1200);
    gradient.setColorAt(0, QColor(40, 90, 160));
    gradient.setColorAt(1, QColor(230, 190, 90));
    painter.fillRect(image.rect(), gradient);
    return QPixmap::fromImage(image);
}

// The preview: the picture scaled into a 1200 x 800 view.
struct Preview
{
    MainScene scene{QStringLiteral("bench-spot-brush")};
    QGraphicsView view;
    Preview()
    {
        scene.setSceneRect(kShown);
        QGraphicsPixmapItem* shown = scene.addPixmap(picture());
        shown->setTransformationMode(Qt::SmoothTransformation);
        shown->setScale(kShown.width() / 1800);
        view.setScene(&scene);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setFrameShape(QFrame::NoFrame);
        view.setFixedSize(kShown.size().toSize());
        view.show();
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
    registerEditParameters();
    SimpleMediaItemsModel model;
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(6000, 4000));
    item->setFilled(true);
    model.appendMediaItem(item);
    model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    Preview p;
    SpotFixControl control(&model);
    p.scene.addItem(&control);
    control.setImageRect(kShown);
    control.QWidget::show();
    QCoreApplication::processEvents();
    auto* sizeSlider = control.findChild<SliderControl*>(QStringLiteral("brushSizeSlider"));
    QSlider* handle = sizeSlider ? sizeSlider->findChild<QSlider*>() : nullptr;
    if (!handle) {
        state.SkipWithError("the panel has no brush size slider");
        p.scene.removeItem(&control);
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
        p.view.viewport()->repaint();
        times.push_back(elapsedMs(clock));
        resized += sizeSlider->currentValue() != size;
        size = sizeSlider->currentValue();
    }
    // How many steps gave the brush a new size (the rest were within one slider unit).
    state.counters["resized_steps"] = resized;
    sendMouse(handle, QEvent::MouseButtonRelease, start, Qt::LeftButton, Qt::NoButton);
    p.scene.removeItem(&control);
    reportP95(state, times);
}
BENCHMARK(BM_SpotBrushSliderStepRepaint)->Unit(benchmark::kMillisecond)->Iterations(300);

void BM_PreviewRepaint_Reference(benchmark::State& state)
{
    Preview p;
    std::vector<double> times;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        p.view.viewport()->repaint();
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
