// What a user waits for in the window's layout: thirty side panels laid out
// from a stored layout to the first paint, beside building the same panels
// without placing them; a 1,000-point stroke outline from its list and point
// by point, beside the bare discs; a smart-collection criterion row opening,
// beside a plain line edit. Goals: panels < 300 ms, outline < 1 ms a point,
// criterion row < 100 ms.
#include "BenchHome.h"
#include "ControlPanel.h"
#include "DockMaster.h"
#include "MediaItemPropertyID.h"
#include "PanelMaster.h"
#include "SVDRange.h"
#include "SearchCriteriaWidget.h"
#include "SharedSettings.h"
#include "StrokeOutlinePath.h"

#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QtMath>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kPanels = 30;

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
        // Panel i goes to list i % 4, so the lists hold 8, 8, 7 and 7 names: list 0 has panels 0,
        // 4, up to 28. The names must equal the identifiers makePanel gives, and the same i % 4
        // picks each panel's corner below.
        QStringList lists[4];
        for (int i = 0; i < kPanels; ++i)
            lists[i % 4] << QStringLiteral("Panel %1").arg(i);
        for (int location = 0; location < 4; ++location)
            settings.setValue(dockCornerName(location), lists[location]);
    }
    for (auto _ : state) {
        // The window is made before the clock starts, and everything declared in this body is
        // destroyed after the time is taken, so neither counts. The order of declaration also
        // matters: panels is destroyed first, while the action and the window it works with still
        // exist.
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
        // repaint() paints at once instead of queuing an update, which puts the first paint before
        // the clock is read.
        window.repaint();
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_ThirtyPanelsDeployedToFirstPaint)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ThirtyPanelsBuiltOnly_Reference(benchmark::State& state)
{
    for (auto _ : state) {
        // The holder is never shown, so no painting is timed. It owns the panels and deletes them
        // at the end of the iteration, after the time is taken.
        QWidget holder;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < kPanels; ++i)
            makePanel(i, &holder);
        state.SetIterationTime(clock.nsecsElapsed() / 1e9);
    }
}
BENCHMARK(BM_ThirtyPanelsBuiltOnly_Reference)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

QList<QPointF> strokePoints()
{
    QList<QPointF> points;
    // A sine wave in fractions of the picture: x runs from 0.1 to just under 0.9, y between 0.2
    // and 0.8. At 2000 x 1500 neighbouring points are 1.6 pixels apart across and at most about
    // 11.3 down, so discs of radius 12 around them overlap.
    for (int i = 0; i < 1000; ++i)
        points << QPointF(0.1 + 0.8 * i / 1000.0, 0.5 + 0.3 * qSin(i / 40.0));
    return points;
}

void BM_StrokeOutlineFromList(benchmark::State& state)
{
    const QList<QPointF> points = strokePoints();
    for (auto _ : state)
        benchmark::DoNotOptimize(StrokeOutlinePath(QLine(0, 0, 2000, 1500), points, 12).path().elementCount());
    // One iteration covers the whole list, so the time per point is the reported time divided by
    // this counter: 500 ms would be 0.5 ms a point.
    state.counters["points"] = points.size();
}
BENCHMARK(BM_StrokeOutlineFromList)->Unit(benchmark::kMillisecond);

void BM_StrokeOutlinePointByPoint(benchmark::State& state)
{
    const QList<QPointF> points = strokePoints();
    for (auto _ : state) {
        // Made anew in each iteration, because addPoint adds to the outline it is called on; a
        // shared one would carry the earlier strokes along.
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
        // addEllipse only appends a closed subpath and never merges overlapping discs, so this is
        // the cost of the shapes without any union.
        for (const QPointF& point : points)
            path.addEllipse(QPointF(point.x() * 2000, point.y() * 1500), 12, 12);
        benchmark::DoNotOptimize(path.elementCount());
    }
}
BENCHMARK(BM_StrokeDiscsOnly_Reference)->Unit(benchmark::kMillisecond);

void BM_CriterionRowOpens(benchmark::State& state)
{
    // Built once outside the loop, so making the range is not part of the row's time.
    const MediaItemsQuery::Term term{MPR_FStop,
                                     SearchValue(std::make_unique<SVDRange>(2.8f, true, true, 8.0f, true, true))};
    for (auto _ : state) {
        // Construction, show, paint and destruction are all timed here, and the line edit
        // reference goes through the same steps.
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

} // namespace

int main(int argc, char** argv)
{
    BenchHome home;
    QApplication application(argc, argv);
    home.settle();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
