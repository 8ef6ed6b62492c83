// Editing a large selection polygon on the preview of a 24 MP image (6000 x
// 4000) at fit zoom in a 1200 x 800 view: a closed polygon of 2,000 points
// (what Convert to Polygon makes of a detailed mask), one point caught and
// dragged over 500 scripted moves, each a real mouse event on the view
// followed by the repaint it asks for. Reference, same run: the same moves
// and repaints as hovering, nothing caught. Goal: frame p95 <= 16 ms.
#include <benchmark/benchmark.h>

#include "MaskBenchSupport.h"

#include "CoordinatePolygon.h"
#include "PolygonPreviewControl.h"
#include "SegmentationRegion.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QMouseEvent>

#include <cmath>
#include <vector>

namespace {

constexpr int kMoves = 500;
constexpr int kPoints = 2000;

struct PolygonOverPreview
{
    QGraphicsScene scene;
    QGraphicsView view;
    QGraphicsRectItem* image = nullptr;
    PolygonPreviewControl* control = nullptr;

    PolygonOverPreview()
    {
        image = showFittedImage(scene, view);
        control = new PolygonPreviewControl;
        control->setParentItem(image);
        // A wavy closed outline round the middle of the image.
        SegmentationRegion region;
        CoordinatePolygon* polygon = region.addPolygon(CoordinatePolygon::PolygonType);
        for (int i = 0; i < kPoints; ++i) {
            const double t = 2 * M_PI * i / kPoints;
            const double r = 0.6 + 0.05 * std::sin(40 * t);
            polygon->appendCoordinate(CoordinateData(QPointF(r * std::cos(t), r * std::sin(t))));
        }
        polygon->setPolygonComplete(true);
        control->setRegion(region, 0);
        QApplication::processEvents();
    }
    ~PolygonOverPreview() { delete control; }

    // The first point's place on the view, and a small circle round it.
    QPoint at(int i) const
    {
        const QPointF first = CoordinatePolygon::fromNormalized(control->imageRect(), QPointF(0.6, 0));
        const double t = i * 0.05;
        return view.mapFromScene(image->mapToScene(first + QPointF(30 * std::sin(t), 30 * (1 - std::cos(t)))));
    }
    void send(QEvent::Type type, const QPoint& p, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, p, button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &e);
    }
};

void BM_PolygonPointFrame(benchmark::State& state, bool dragging)
{
    PolygonOverPreview editing;
    std::vector<double> ms;
    for (auto _ : state) {
        if (dragging)
            editing.send(QEvent::MouseButtonPress, editing.at(0), Qt::LeftButton, Qt::LeftButton);
        QElapsedTimer clock;
        for (int k = 1; k <= kMoves; ++k) {
            clock.start();
            editing.send(QEvent::MouseMove, editing.at(k), Qt::NoButton,
                         dragging ? Qt::LeftButton : Qt::NoButton);
            editing.view.viewport()->repaint();
            ms.push_back(clock.nsecsElapsed() / 1e6);
        }
        if (dragging)
            editing.send(QEvent::MouseButtonRelease, editing.at(kMoves), Qt::LeftButton, Qt::NoButton);
    }
    state.counters["p50_ms"] = percentile(ms, 0.5);
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["points"] = editing.control->region().polygons().first()->coordinateCount();
}

void BM_PolygonPointFrame_Dragging(benchmark::State& state)
{
    BM_PolygonPointFrame(state, true);
}

void BM_PolygonPointFrame_ReferenceHovering(benchmark::State& state)
{
    BM_PolygonPointFrame(state, false);
}

} // namespace

BENCHMARK(BM_PolygonPointFrame_Dragging)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_PolygonPointFrame_ReferenceHovering)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    return runMaskBenchmarks(argc, argv, nullptr);
}
