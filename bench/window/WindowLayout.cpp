// What a user waits for in the window's layout: thirty side panels laid out
// from a stored layout to the first paint, beside building the same panels
// without placing them; a 1,000-point stroke outline from its list and point
// by point, beside the bare discs; a smart-collection criterion row opening,
// beside a plain line edit. Goals: panels < 300 ms, outline < 1 ms a point,
// criterion row < 100 ms.
#include "BenchHome.h"
#include "ImageMediaItem.h"
#include "LayersComponent.h"
#include "LayersPanel.h"
#include "LayersTableModel.h"
#include "LumivaneWindow.h"
#include "SimpleMediaItemsModel.h"
#include "Undoer.h"
#include "ControlPanel.h"
#include "DockMaster.h"
#include "EditWindowOverModel.h"
#include "EditParameterTable.h"
#include "MediaItemPropertyID.h"
#include "PanelMaster.h"
#include "SVDRange.h"
#include "SearchCriteriaWidget.h"
#include "SharedSettings.h"
#include "StrokeOutlinePath.h"

#include <QAction>
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QtMath>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// The stored lists, the timed layout and its reference all count to this one number, so the two
// panel benchmarks stay comparable.
constexpr int kPanels = 30;

// The identifier doubles as the title and must match the "Panel %1" strings written to the stored
// layout. The flag i % 3 == 0 is true for ten of the thirty panels (0, 3, up to 27), in both
// benchmarks alike.
ControlPanel* makePanel(int i, QWidget* parent)
{
    const QString identifier = QStringLiteral("Panel %1").arg(i);
    auto* panel = new ControlPanel(identifier, identifier, parent, i % 3 == 0, true);
    auto* content = new QLabel(identifier);
    content->setMinimumHeight(120);
    panel->setContentWidget(content);
    return panel;
}

void BM_ThirtyPanelsDeployedToFirstPaint(benchmark::State& state)
{
    {
        // A stored layout with the panels spread over the four places.
        SharedSettings settings;
        settings.beginGroup(QStringLiteral("PanelMaster-MainWindow"));
        // Dealing round by i % 4 gives the first two places eight panels (0, 4, up to 28 and 1, 5,
        // up to 29) and the last two seven. The loop below adds each panel with the same i % 4, so
        // the stored and the requested corner agree.
        QStringList lists[4];
        for (int i = 0; i < kPanels; ++i)
            lists[i % 4] << QStringLiteral("Panel %1").arg(i);
        for (int location = 0; location < 4; ++location)
            settings.setValue(dockCornerName(location), lists[location]);
    }
    for (auto _ : state) {
        // The window is made and sized before the clock starts, so its own construction is not
        // counted. The panel master is declared after the window and the action and is therefore
        // destroyed before both.
        QMainWindow window;
        window.resize(1400, 900);
        QElapsedTimer clock;
        clock.start();
        auto* docks = new DockMaster(QStringLiteral("MainWindow"), QStringLiteral("Main Window"), &window);
        QAction customize(QStringLiteral("Customize Workspaces..."));
        PanelMaster panels(docks, &customize);
        for (int i = 0; i < kPanels; ++i)
            panels.addPanel(makePanel(i, panels.panelContainer(DockCorner(i % 4))), DockCorner(i % 4));
        panels.deployPanels();
        window.show();
        // repaint() paints at once, where show() alone would leave the painting to a later turn of
        // the event loop, after the time had been taken.
        window.repaint();
        // Manual time is in seconds: 250,000,000 ns becomes 0.25. Taking it here keeps the
        // teardown of the window and panels out of the result.
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_ThirtyPanelsDeployedToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ThirtyPanelsBuiltOnly_Reference(benchmark::State& state)
{
    for (auto _ : state) {
        // Serves as the parent of the panels and is never shown, so no placing or painting enters
        // the time.
        QWidget holder;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kPanels; ++i)
            makePanel(i, &holder);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_ThirtyPanelsBuiltOnly_Reference)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// A wave in coordinates relative to the image: x runs from 0.1 to just under 0.9, y stays between
// 0.2 and 0.8, and the sine makes about four periods (1000 / 40 = 25 radians).
QList<QPointF> strokePoints()
{
    QList<QPointF> points;
    for (int i = 0; i < 1000; ++i)
        points << QPointF(0.1 + 0.8 * i / 1000.0, 0.5 + 0.3 * qSin(i / 40.0));
    return points;
}

void BM_StrokeOutlineFromList(benchmark::State& state)
{
    const QList<QPointF> points = strokePoints();
    for (auto _ : state)
        benchmark::DoNotOptimize(StrokeOutlinePath(QLine(0, 0, 2000, 1500), points, 12).path().elementCount());
    // The reported time is for the whole stroke. Divide it by this counter to compare with the
    // goal per point: 1,000 ms for 1,000 points is 1 ms a point.
    state.counters["points"] = points.size();
}
BENCHMARK(BM_StrokeOutlineFromList)->Unit(benchmark::kMillisecond);

void BM_StrokeOutlinePointByPoint(benchmark::State& state)
{
    const QList<QPointF> points = strokePoints();
    for (auto _ : state) {
        // A new outline for each iteration, so that every run grows from no points to 1,000. The
        // path is read once, after the last point.
        StrokeOutlinePath outline(QLine(0, 0, 2000, 1500), 12);
        for (const QPointF& point : points)
            outline.addPoint(point);
        benchmark::DoNotOptimize(outline.path().elementCount());
    }
    state.counters["points"] = points.size();
}
BENCHMARK(BM_StrokeOutlinePointByPoint)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StrokeDiscsOnly_Reference(benchmark::State& state)
{
    const QList<QPointF> points = strokePoints();
    for (auto _ : state) {
        QPainterPath path;
        for (const QPointF& point : points)
            path.addEllipse(QPointF(point.x() * 2000, point.y() * 1500), 12, 12);
        // Same size and radius as the outlines: the point (0.1, 0.5) becomes a disc of radius 12
        // at (200, 750). The discs are only appended to the path, not united.
        benchmark::DoNotOptimize(path.elementCount());
    }
}
BENCHMARK(BM_StrokeDiscsOnly_Reference)->Unit(benchmark::kMillisecond);

void BM_CriterionRowOpens(benchmark::State& state)
{
    // Built once outside the loop, so making the search term is not part of the time.
    const MediaItemsQuery::Term term{MPR_FStop,
                                     SearchValue(std::make_unique<SVDRange>(2.8f, true, true, 8.0f, true, true))};
    for (auto _ : state) {
        // Without manual time the whole loop body counts, including the destruction of the row;
        // the line edit below is measured the same way.
        SearchCriteriaWidget row(term, nullptr, nullptr, nullptr);
        row.show();
        row.repaint();
    }
}
BENCHMARK(BM_CriterionRowOpens)->Unit(benchmark::kMillisecond);

void BM_LineEditOpens_Reference(benchmark::State& state)
{
    for (auto _ : state) {
        QLineEdit edit;
        edit.show();
        edit.repaint();
    }
}
BENCHMARK(BM_LineEditOpens_Reference)->Unit(benchmark::kMillisecond);

// A layer dragged from the top to the bottom of twenty in the editing
// window: the move, one undo step and the rows built again.
void BM_LayerDropWithTwentyLayers(benchmark::State& state)
{
    // The model and the undoer are declared before the window and so outlive it.
    SimpleMediaItemsModel model;
    auto item = std::make_shared<ImageMediaItem>(QUuid::createUuid(), 3, 1, QSize(600, 400));
    item->setMasterId(item->id());
    item->setFilled(true);
    model.appendMediaItem(item);
    Undoer undoer;
    LumivaneWindow window(nullptr, nullptr);
    attachWindow(window, model, undoer);
    window.Init();
    window.resize(1400, 900);
    window.show();
    model.selectionModel()->select(model.index(0, 0), QItemSelectionModel::ClearAndSelect);
    // NoUpdate moves the current index without touching the selection made just above.
    model.selectionModel()->setCurrentIndex(model.index(0, 0), QItemSelectionModel::NoUpdate);
    LayersPanel* panel = window.layersPanel();
    if (!panel) {
        state.SkipWithError("no layers panel");
        return;
    }
    panel->setExpanded(true, false);
    // Stops at twenty rows however many the model began with; the limit of 40 ends the loop should
    // appendLayer() add none.
    for (int i = 0; i < 40 && panel->layersModel()->rowCount() < 20; ++i)
        panel->layersModel()->appendLayer();
    QApplication::processEvents();
    if (panel->rows().size() < 20) {
        state.SkipWithError("the layers did not come");
        return;
    }
    for (auto _ : state) {
        QElapsedTimer clock;
        // The runner plays the drag itself by sending the enter and drop events to the panel. It
        // is set again in each iteration because it captures that iteration's clock.
        panel->setDragRunner([&](QDrag* drag) {
            LayersComponent* target = panel->rows().at(0);
            // The events go to the panel, so the target row's centre is converted to the panel's
            // coordinates.
            const QPoint at = target->mapTo(panel, target->rect().center());
            QDragEnterEvent enter(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(panel, &enter);
            // Started after the enter event, so the press, the start of the drag and the entering
            // are not counted.
            clock.start();
            QDropEvent drop(at, Qt::MoveAction, drag->mimeData(), Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(panel, &drop);
            QApplication::processEvents();
        });
        // Looked up in each iteration, since a drop builds the rows again.
        QWidget* body = panel->rows().last()->body();
        const QPoint start = body->rect().center();
        QMouseEvent press(QEvent::MouseButtonPress, start, body->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(body, &press);
        // Moves 30 pixels, beyond Qt's default drag distance of 10. As in a real move event, the
        // left button is among the held buttons but is not the one that caused the event.
        QMouseEvent move(QEvent::MouseMove, start + QPoint(0, 30), body->mapToGlobal(start + QPoint(0, 30)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(body, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, start, body->mapToGlobal(start), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(body, &release);
        QApplication::processEvents();
        // Covers the drop, the release and the events handled since the clock started.
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
    state.counters["layers"] = panel->layersModel()->rowCount();
    state.counters["undoSteps"] = undoer.undoCount();
}
BENCHMARK(BM_LayerDropWithTwentyLayers)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    // Declared before the application, so it is destroyed after it. The application must exist
    // before the benchmarks create widgets.
    BenchHome home;
    QApplication application(argc, argv);
    home.settle();
    registerEditParameters();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
