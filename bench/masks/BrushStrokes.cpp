// A brush stroke on a 24 MP image (6000 x 4000) shown at fit zoom in a
// 1200 x 800 view, over an adjusted layer.
//
// GUI share: 500 scripted moves of a drag whose stroke already holds about
// 5,000 points. Each move is a real mouse event on the view: the control
// adds its spaced points, reports "BRst", the receiver writes it into the
// edit as the window does, and the scene repaints. Reference, same run: the
// same moves and repaints with the brush switched off (dispatch and paint
// only). Goal: p95 <= 8 ms.
//
// Mask render: after each move, the mask stage of the 2048 x 1365 preview
// extends the cached mask by the new points (what the first preview frame
// with them waits for). Reference: the same mask rebuilt from nothing.
// Goal: p95 <= 150 ms.
#include <benchmark/benchmark.h>

#include "MaskBenchSupport.h"

#include "BFImageBuffer.h"
#include "BrushManager.h"
#include "BrushStroke.h"
#include "ColorManager.h"
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "InPreviewBrushControl.h"
#include "LumivaneRenderPipeline.h"
#include "MainScene.h"
#include "MaskGenerationStage.h"
#include "MediaParams.h"
#include "PreviewMaskStage.h"
#include "MemoryRenderCache.h"
#include "NeverAbort.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"
#include "SimpleMediaItemsModel.h"
#include "StrokeList.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsRectItem>
#include <QGraphicsView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QThreadPool>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kTasks = 8;
constexpr int kMoves = 500;
IntRect const kPreview(0, 0, 2048, 1365);

// The preview of a 24 MP image and the brush over it, with an edit that
// takes every reported mask as the window does.
struct BrushOverPreview
{
    SimpleMediaItemsModel model;
    MainScene scene { QStringLiteral("brush-bench") };
    QGraphicsView view;
    QGraphicsRectItem* image = nullptr;
    InPreviewBrushControl* control = nullptr;
    MediaParams edit;
    StrokeList last;

    BrushOverPreview()
    {
        auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(6000, 4000));
        item->setMasterId(item->id());
        edit.appendLayer();
        edit.setCurrentLayer(1);
        edit.setValue(1, fourCharCode("CFex"), 1.0);
        item->setParams(edit);
        model.appendMediaItem(item);
        model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
        image = showFittedImage(scene, view);
        control = new InPreviewBrushControl(&model, nullptr, nullptr);
        control->setParentItem(image);
        control->QGraphicsItem::setVisible(true);
        QObject::connect(control, &ParameterControl::ValueChanged, [this](int key, const QVariant& value) {
            if (key != EditKey::BrushStrokes)
                return;
            edit.setValue(1, key, value);
            last = value.value<StrokeList>();
        });
        QApplication::processEvents();
        control->setPanelActive(true);
        control->brushManager()->setWidth(5);
        control->brushManager()->setFeathering(50);
        control->brushManager()->setPressure(100);
    }

    ~BrushOverPreview()
    {
        control->setPanelActive(false);
        delete control;
    }

    // Where the drag is after move i: a zigzag across the image.
    QPoint at(int i) const
    {
        const double t = i * 0.37;
        return view.mapFromScene(QPointF(600 + 500 * std::sin(t * 0.05), 400 + 300 * std::sin(t * 0.11)));
    }

    void move(int i)
    {
        QMouseEvent e(QEvent::MouseMove, at(i), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &e);
        // The repaint the move asks for.
        view.viewport()->repaint();
    }

    int points() const
    {
        int n = 0;
        for (const Stroke* s : last.strokes())
            if (s->type() == Stroke::BrushKind)
                n += static_cast<const BrushStroke*>(s)->points().size();
        return n;
    }

    // Presses, then moves until the stroke holds `wanted` points.
    int startLongStroke(int wanted)
    {
        QMouseEvent press(QEvent::MouseButtonPress, at(0), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &press);
        int i = 1;
        while (points() < wanted && i < 200000)
            move(i++);
        return i;
    }

    void release(int i)
    {
        QMouseEvent up(QEvent::MouseButtonRelease, at(i), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &up);
    }
};

void BM_MoveToStrokeDrawn(benchmark::State& state, bool brushing)
{
    BrushOverPreview brush;
    if (!brushing)
        brush.control->brushSubPanelAction()->setChecked(false);
    std::vector<double> ms;
    for (auto _ : state) {
        int i = brushing ? brush.startLongStroke(5000) : 1;
        const int held = brush.points();
        QElapsedTimer clock;
        for (int k = 0; k < kMoves; ++k, ++i) {
            clock.start();
            brush.move(i);
            ms.push_back(clock.nsecsElapsed() / 1e6);
        }
        state.counters["points"] = brush.points();
        state.counters["points_at_start"] = held;
        brush.release(i);
    }
    state.counters["p50_ms"] = percentile(ms, 0.5);
    state.counters["p95_ms"] = percentile(ms, 0.95);
}

void BM_MoveToStrokeDrawn_Brushing(benchmark::State& state)
{
    BM_MoveToStrokeDrawn(state, true);
}

void BM_MoveToStrokeDrawn_ReferenceBrushOff(benchmark::State& state)
{
    BM_MoveToStrokeDrawn(state, false);
}

// One mask stage of layer 0 over the preview, with its own cache.
struct PreviewMask : PreviewMaskStage
{
    PreviewMask() : PreviewMaskStage(kPreview, kTasks) {}
};

// The lists the control reported during the drag, one per move.
std::vector<StrokeList> recordedDrag()
{
    BrushOverPreview brush;
    std::vector<StrokeList> lists;
    int i = brush.startLongStroke(5000);
    for (int k = 0; k < kMoves; ++k, ++i) {
        brush.move(i);
        lists.push_back(brush.last);
    }
    brush.release(i);
    return lists;
}

void BM_MoveToMaskRendered_Incremental(benchmark::State& state)
{
    const std::vector<StrokeList> lists = recordedDrag();
    std::vector<double> ms;
    int rebuilt = 0;
    for (auto _ : state) {
        PreviewMask mask;
        mask.render(lists.front(), true);
        QElapsedTimer clock;
        for (size_t k = 1; k < lists.size(); ++k) {
            clock.start();
            mask.render(lists[k], true);
            ms.push_back(clock.nsecsElapsed() / 1e6);
            rebuilt += mask.stage.startOver ? 1 : 0;
        }
    }
    state.counters["p50_ms"] = percentile(ms, 0.5);
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["rebuilt_moves"] = rebuilt;
}

void BM_MoveToMaskRendered_ReferenceRebuilt(benchmark::State& state)
{
    const std::vector<StrokeList> lists = recordedDrag();
    std::vector<double> ms;
    for (auto _ : state) {
        PreviewMask mask;
        QElapsedTimer clock;
        for (size_t k = 0; k < lists.size(); k += 50) {
            clock.start();
            mask.render(lists[k], false);
            ms.push_back(clock.nsecsElapsed() / 1e6);
        }
    }
    state.counters["p50_ms"] = percentile(ms, 0.5);
    state.counters["p95_ms"] = percentile(ms, 0.95);
}

} // namespace

BENCHMARK(BM_MoveToStrokeDrawn_Brushing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_MoveToStrokeDrawn_ReferenceBrushOff)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_MoveToMaskRendered_Incremental)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_MoveToMaskRendered_ReferenceRebuilt)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    return runMaskBenchmarks(argc, argv, [] {
        registerEditParameters();
        StrokeList::registerMetaType();
        QThreadPool::globalInstance()->setMaxThreadCount(kTasks);
    });
}
