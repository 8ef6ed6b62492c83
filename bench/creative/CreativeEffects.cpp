// Creative image functions on a 1024 x 768 float image, each beside a
// reference: the plain channel blur for the focus step (one tile, then eight
// strips to show the margin cost), a plain copy for the per-pixel
// conversions.
#include "BFImageBuffer.h"
#include "DummyAbortTester.h"
#include "DummyProgressUpdateSink.h"
#include "EditParameterTable.h"
#include "FilmSimulatorBlackAndWhite.h"
#include "FilmSimulatorColourFilter.h"
#include "FilmSimulatorFocus.h"
#include "FilmSimulatorLocalContrast.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "RenderParameters.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

// Times single image functions on one small scene, all called from the benchmark's own thread.
// Each benchmark builds its own Setup before the timed loop, so making the scene and the edit is
// not measured. The loops then read the source and write to the destination or, for black and
// white, to a separate grey buffer. The same edit values serve all of them.
const IntRect kArea(0, 0, 1024, 768);

BFImageBufferPtr makeScene()
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), kArea, 4);
    for (int y = kArea.top; y < kArea.bottom; ++y)
        for (int x = kArea.left; x < kArea.right; ++x) {
            // v lies between 0.2 and 0.8. The second channel adds a step of 0.1 on every other
            // 16-pixel square, which gives the neighbourhood functions hard edges as well as
            // smooth slopes.
            const float v = 0.5f + 0.3f * std::sin(0.05f * x) * std::cos(0.03f * y);
            *TypedSample<float>(*image, x, y, 0) = v;
            *TypedSample<float>(*image, x, y, 1) = 0.8f * v + 0.1f * ((x / 16 + y / 16) % 2);
            *TypedSample<float>(*image, x, y, 2) = 1.0f - v;
        }
    return image;
}

// The parameters hold pointers to the edit and the abort tester of this same object, so a copied
// or moved Setup would still point into the old one. Both are declared before the parameters and
// are therefore destroyed after them.
struct Setup
{
    Setup()
    {
        // Comes before the first setValue, so that the parameters are registered when the edit is
        // filled.
        registerEditParameters();
        parameters.params = &edit;
        parameters.abortTester = &abortTester;
        parameters.fullSourceArea = kArea;
        parameters.requestedSourceArea = kArea;
        parameters.orientedArea = kArea;
        parameters.inverseScale = 1.0;
        edit.setValue(fourCharCode("FOen"), true);
        edit.setValue(fourCharCode("CFbo"), 50);
        edit.setValue(fourCharCode("CFbr"), 4.0);
        edit.setValue(fourCharCode("CFlb"), 30);
        edit.setValue(fourCharCode("CFsa"), 40.0);
        edit.setValue(fourCharCode("IRho"), 60);
        edit.setValue(fourCharCode("CFcl"), 50);
        edit.setValue(fourCharCode("CFfd"), 40);
    }
    MediaParams edit;
    DummyAbortTester abortTester;
    RenderParameters parameters;
    BFImageBufferPtr source = makeScene();
    BFImageBufferPtr destination = makeScene();
};

void BM_ChannelBlurReference(benchmark::State& state)
{
    Setup s;
    DummyProgressUpdateSink sink;
    for (auto _ : state) {
        // The blur works in place, so without this copy each iteration would blur the previous
        // result further. The copy is part of the measured time; BM_CopyReference times the same
        // call alone.
        s.destination->CopyFrom(kArea, *s.source);
        FilmSimulatorUtils::gaussianBlurChannels(*s.destination, kArea, 1, s.abortTester, sink, 4.1f, 4.1f, 0, 1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ChannelBlurReference)->Unit(benchmark::kMillisecond);

void BM_FocusStep(benchmark::State& state)
{
    Setup s;
    // The argument is the number of strips: 1 gives the whole area, 8 gives strips of about 96
    // rows. They run one after another, so the second figure shows the added cost of cutting and
    // no gain from threads.
    const auto strips = kArea.DivideIntoHorizontalStrips(unsigned(state.range(0)));
    for (auto _ : state) {
        for (IntRect const& strip : strips) {
            // Only the destination is cut. The source is passed whole, so the rows beyond a
            // strip's edge are there to be read.
            BFImageBuffer tile(*s.destination, strip);
            FilmSimulatorUtils::applyFocus(s.parameters, nullptr, *s.source, tile, true);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FocusStep)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_CopyReference(benchmark::State& state)
{
    Setup s;
    for (auto _ : state) {
        s.destination->CopyFrom(kArea, *s.source);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_CopyReference)->Unit(benchmark::kMillisecond);

void BM_BlackAndWhite(benchmark::State& state)
{
    Setup s;
    // The result has one channel, so the RGB destination of Setup does not fit. Allocated once,
    // outside the timed loop.
    auto grey = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), kArea, 4);
    for (auto _ : state) {
        FilmSimulatorUtils::convertToBlackAndWhite(s.parameters, nullptr, nullptr, nullptr, *s.source, *grey);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlackAndWhite)->Unit(benchmark::kMillisecond);

void BM_ColourFilter(benchmark::State& state)
{
    Setup s;
    for (auto _ : state) {
        FilmSimulatorUtils::applyColourFilter(s.parameters, nullptr, nullptr, *s.source, *s.destination);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ColourFilter)->Unit(benchmark::kMillisecond);

void BM_Clarity(benchmark::State& state)
{
    Setup s;
    for (auto _ : state) {
        FilmSimulatorUtils::applyClarity(s.parameters, nullptr, *s.source, *s.destination, kArea, false, nullptr);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Clarity)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
