// The full edit of a 12-megapixel image (4000 x 3000, 8-bit sRGB in, 16-bit
// ProPhoto RGB out, eight tasks on eight threads) with a film look, beside
// the same edit without it in the same run: colour film with grain, three
// strips, split toning and a pushed tone curve; the same with infrared and
// focus blur (the neighbourhood pass); and black and white with grain.
#include "BFImageBuffer.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "RunCreativePipeline.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThreadPool>

#include <cstdint>

namespace {

IntRect const kArea(0, 0, 4000, 3000);
constexpr int kTasks = 8;

std::shared_ptr<BFImageBuffer> makeSource()
{
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(1000);
    auto image = std::make_shared<BFImageBuffer>(org, kArea, 1);
    uint32_t seed = 1;
    for (int y = kArea.top; y < kArea.bottom; ++y)
        for (int x = kArea.left; x < kArea.right; ++x)
            for (int c = 0; c < 3; ++c)
            {
                seed = seed * 1664525u + 1013904223u;
                int const v = ((x * (c + 1)) / 16 + y / 12) % 200 + int(seed >> 29);
                *TypedSample<unsigned char>(*image, x, y, c) = static_cast<unsigned char>(v);
            }
    return image;
}

std::shared_ptr<BFImageBuffer> const& source()
{
    static std::shared_ptr<BFImageBuffer> const image = makeSource();
    return image;
}

MediaParams colourLook()
{
    MediaParams params;
    params.displayParams().setGrain(true);
    params.setValue(0, fourCharCode("CGst"), 100.0);
    params.setValue(0, fourCharCode("CGgc"), 40);
    params.setValue(0, fourCharCode("CFs1"), true);
    params.setValue(0, fourCharCode("CFs2"), true);
    params.setValue(0, fourCharCode("CFs3"), true);
    params.setValue(0, fourCharCode("BW1s"), 40);
    params.setValue(0, fourCharCode("BW2s"), 30);
    params.setValue(0, fourCharCode("BWpu"), 1.0);
    return params;
}

void render(benchmark::State& state, MediaParams const& params)
{
    for (auto _ : state)
    {
        auto const out = RunCreativePipeline(nullptr, kTasks, params, kArea, kArea, 0, 0, source(), nullptr, kArea,
                                             nullptr, nullptr);
        if (!out)
            state.SkipWithError("the render failed");
        benchmark::DoNotOptimize(out.get());
    }
}

void BM_FullEditWithoutFilmLook(benchmark::State& state)
{
    render(state, MediaParams());
}
BENCHMARK(BM_FullEditWithoutFilmLook)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullEditColourFilm(benchmark::State& state)
{
    render(state, colourLook());
}
BENCHMARK(BM_FullEditColourFilm)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullEditColourFilmInfraredAndFocus(benchmark::State& state)
{
    MediaParams params = colourLook();
    params.setValue(0, fourCharCode("IRco"), 70);
    params.setValue(0, fourCharCode("IRho"), 40);
    params.setValue(0, fourCharCode("CFbo"), 40);
    render(state, params);
}
BENCHMARK(BM_FullEditColourFilmInfraredAndFocus)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FullEditBlackAndWhite(benchmark::State& state)
{
    MediaParams params;
    params.displayParams().setGrain(true);
    params.setValue(0, fourCharCode("FiMO"), fourCharCode("e4bw"));
    params.setValue(0, fourCharCode("CGst"), 100.0);
    render(state, params);
}
BENCHMARK(BM_FullEditBlackAndWhite)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The stages' timing lines would drown the table.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    registerEditParameters();
    QThreadPool::globalInstance()->setMaxThreadCount(kTasks);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
