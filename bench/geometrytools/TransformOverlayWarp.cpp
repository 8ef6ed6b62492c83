// The crop-and-transform overlay's background warp: what one change of the
// rotation costs on the megapixel proxy (the perspective stage kept), and
// the whole picture of a 24-megapixel photograph shown on a screen
// (2000 x 1333, a 24-megapixel canvas), each with and without a keystone.
#include "TransformedPixmapJob.h"
#include "Transformer.h"

#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

namespace {

BFImageBufferPtr picture(const QSize& size)
{
    QImage image(size, QImage::Format_ARGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor(40, 90, 160));
    gradient.setColorAt(1, QColor(230, 190, 90));
    painter.fillRect(image.rect(), gradient);
    painter.end();
    return Transformer::bufferFromImage(image);
}

// range(0): the source's width (3:2); range(1): a keystone redone each time.
void BM_RotationChange(benchmark::State& state)
{
    const QSize size(int(state.range(0)), int(state.range(0)) * 2 / 3);
    TransformedPixmapJob job(size, 1, QSize(6000, 4000));
    job.source = picture(size);
    double angle = 1;
    for (auto _ : state) {
        job.parameters.setRotation(1, angle);
        if (state.range(1) != 0)
            job.parameters.setVerticalKeystone(1, angle / 100);
        angle = angle > 20 ? 1 : angle + 0.5;
        job.compute();
        benchmark::DoNotOptimize(job.image);
    }
    state.counters["canvasMP"] = 9.0 * size.width() * size.height() / 1e6;
}
BENCHMARK(BM_RotationChange)->Args({1224, 0})->Args({1224, 1})->Args({2000, 0})->Args({2000, 1})
    ->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
