// A freehand lasso on the preview of a 24 MP image (6000 x 4000) at fit
// zoom in a 1200 x 800 view: 500 scripted moves of a drag whose lasso
// already holds 2,000 points, each a real mouse event on the view followed
// by the repaint it asks for. Reference, same run: the same moves and
// repaints over the same finished lasso, the control adding nothing.
// Goal: frame p95 <= 16 ms.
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

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr int kMoves = 500;
constexpr int kLassoPoints = 2000;

struct LassoOverPreview
{
    QGraphicsScene scene;
    QGraphicsView view;
    QGraphicsRectItem* image = nullptr;
    PolygonPreviewControl* control = nullptr;

    LassoOverPreview()
    {
        image = showFittedImage(scene, view);
        control = new PolygonPreviewControl;
        control->setParentItem(image);
        control->setLassoMode(true);
        QApplication::processEvents();
    }
    ~LassoOverPreview() { delete control; }

    // A slow spiral, so every move adds a point.
    QPoint at(int i) const
    {
        const double t = i * 0.01;
        const double r = 100 + 250 * std::fmod(t / 30.0, 1.0);
        return view.mapFromScene(QPointF(600 + r * std::cos(t), 400 + 0.8 * r * std::sin(t)));
    }
    void send(QEvent::Type type, int i, Qt::MouseButton button, Qt::MouseButtons buttons)
    {
        QMouseEvent e(type, at(i), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &e);
    }
    int points() const
    {
        const auto& marks = control->region().polygons();
        return marks.isEmpty() ? 0 : marks.last()->coordinateCount();
    }
};

void BM_LassoFrame(benchmark::State& state, bool drawing)
{
    LassoOverPreview lasso;
    std::vector<double> ms;
    for (auto _ : state) {
        lasso.send(QEvent::MouseButtonPress, 0, Qt::LeftButton, Qt::LeftButton);
        int i = 1;
        while (lasso.points() < kLassoPoints && i < 100000)
            lasso.send(QEvent::MouseMove, i++, Qt::NoButton, Qt::LeftButton);
        if (!drawing) {
            // The same lasso, finished: the moves add nothing.
            lasso.send(QEvent::MouseButtonRelease, i, Qt::LeftButton, Qt::NoButton);
            lasso.control->setLassoMode(false);
        }
        QElapsedTimer clock;
        for (int k = 0; k < kMoves; ++k, ++i) {
            clock.start();
            lasso.send(QEvent::MouseMove, i, Qt::NoButton, drawing ? Qt::LeftButton : Qt::NoButton);
            lasso.view.viewport()->repaint();
            ms.push_back(clock.nsecsElapsed() / 1e6);
        }
        if (drawing)
            lasso.send(QEvent::MouseButtonRelease, i, Qt::LeftButton, Qt::NoButton);
    }
    state.counters["p50_ms"] = percentile(ms, 0.5);
    state.counters["p95_ms"] = percentile(ms, 0.95);
    state.counters["points"] = lasso.points();
}

void BM_LassoFrame_Drawing(benchmark::State& state)
{
    BM_LassoFrame(state, true);
}

void BM_LassoFrame_ReferenceFinished(benchmark::State& state)
{
    BM_LassoFrame(state, false);
}

} // namespace

BENCHMARK(BM_LassoFrame_Drawing)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_LassoFrame_ReferenceFinished)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

int main(int argc, char** argv)
{
    return runMaskBenchmarks(argc, argv, nullptr);
}
