// One comparison of two 2 MP views (goal under a second): the shift search
// over the central fifth and the colour-difference picture of the whole.
// Beside it, one colour-difference picture alone, the floor of any compare.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QRandomGenerator>

#include "ColorSpaceConversion.h"
#include "Comparitron.h"

namespace {

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_Comparitron";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

// 1732 x 1155, about 2 MP, of random blocks shifted by the given amount.
QImage picture(QPoint shift)
{
    QImage image(1732, 1155, QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            QRandomGenerator block(quint32(((x - shift.x()) / 4) * 7919 + ((y - shift.y()) / 4) * 104729));
            image.setPixel(x, y, qRgb(int(block.bounded(256)), int(block.bounded(256)), int(block.bounded(256))));
        }
    return image;
}

void OneComparisonAt2MP(benchmark::State& state)
{
    application();
    const QImage first = picture({});
    const QImage second = picture({3, 2});
    QPoint found;
    for (auto _ : state)
        benchmark::DoNotOptimize(Comparitron::compareImages(first, second, {}, 0, &found));
    state.counters["dx"] = found.x();
    state.counters["dy"] = found.y();
}
BENCHMARK(OneComparisonAt2MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void OneDifferencePictureAt2MP(benchmark::State& state)
{
    application();
    const BFImageBufferPtr a = Comparitron::imageToBuffer(picture({}));
    const BFImageBufferPtr b = Comparitron::imageToBuffer(picture({3, 2}));
    float mean = 0, above1 = 0, above2 = 0, above3 = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(ColorSpaceConversion::instance().CIELAB_DeltaE_1976(
            *a, *b, nullptr, nullptr, &mean, 0.1f, 2.0f, 4.0f, 20.0f, &above1, &above2, &above3, true));
}
BENCHMARK(OneDifferencePictureAt2MP)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
