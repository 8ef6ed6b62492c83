// The colour dialog's field rebuilt at 300 × 300 after the strip moved (one
// colour conversion a pixel; goal under 30 ms), and a drag of the cross,
// which repaints from the cached image. Beside them, a plain fill of the
// same image, the floor of any repaint.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>

#include "BFColorPicker.h"

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_ColorDialog";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

void FieldRebuiltAfterAStripMove(benchmark::State& state)
{
    application();
    BFColorPicker field;
    field.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    field.setFixedSize(field.sizeHint());
    QPixmap target(field.size());
    int value = 0;
    for (auto _ : state) {
        field.setDominantValue(value++ % 256);
        field.render(&target);
    }
}
BENCHMARK(FieldRebuiltAfterAStripMove)->Unit(benchmark::kMillisecond);

void CrossDraggedOverTheCachedField(benchmark::State& state)
{
    application();
    BFColorPicker field;
    field.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    field.setFixedSize(field.sizeHint());
    QPixmap target(field.size());
    field.render(&target);
    int x = 0;
    for (auto _ : state) {
        field.setCrossPosition(QPoint(x++ % 300, 150));
        field.render(&target);
    }
}
BENCHMARK(CrossDraggedOverTheCachedField)->Unit(benchmark::kMillisecond);

void PlainFillOfTheSameImage(benchmark::State& state)
{
    QImage image(300, 300, QImage::Format_RGB32);
    int value = 0;
    for (auto _ : state) {
        image.fill(QColor::fromHsv(value++ % 360, 200, 200));
        benchmark::DoNotOptimize(image.bits());
    }
}
BENCHMARK(PlainFillOfTheSameImage)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
