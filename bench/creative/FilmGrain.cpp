// Film grain on a 24-megapixel (6000 x 4000) float image, cut into eight
// strips rendered on eight threads, beside a reference that touches the same
// samples on the same threads (a clamp of every sample): the gray grain of
// black and white, the same on one thread (its whole cost), and the colour
// grain of colour film on an RGB image.
#include "BFImageBuffer.h"
#include "DummyAbortTester.h"
#include "EditParameterTable.h"
#include "ColorFilmGrain.h"
#include "FilmToneFunctions.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "RenderParameters.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Times grain on a large image cut into horizontal strips, one thread per strip. Setup owns the
// parameters and the image; onStrips gives each thread a view of its strip and returns when all
// have finished. The benchmarks differ in the work they pass in, the number of threads and, for
// colour, the image they put into Setup first. Work is done in place on that image.
IntRect const kArea(0, 0, 6000, 4000);
unsigned const kThreads = 8;

struct Setup
{
    Setup()
    {
        registerEditParameters();
        parameters.params = &edit;
        parameters.abortTester = &abortTester;
        parameters.fullSourceArea = kArea;
        parameters.orientedArea = kArea;
        parameters.inverseScale = 1.0;
        edit.setValue(fourCharCode("CGst"), 100.0);
        // A diagonal ramp from 0 to 0.999 that starts again every 1000 pixels: (5999, 3999) gives
        // 9998 % 1000 = 998, so 0.998. The image member exists by now, as members are initialised
        // before this body runs.
        for (int y = kArea.top; y < kArea.bottom; ++y)
            for (int x = kArea.left; x < kArea.right; ++x)
                *TypedSample<float>(*image, x, y, 0) = float((x + y) % 1000) / 1000.0f;
    }
    MediaParams edit;
    DummyAbortTester abortTester;
    RenderParameters parameters;
    BFImageBufferPtr image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), kArea, 4);
};

template <typename Work>
void onStrips(Setup& s, Work work, unsigned threadCount = kThreads)
{
    std::vector<std::thread> threads;
    // The strip and the work are copied into the thread, because the loop variable and the list of
    // strips are gone before the threads need to be. Setup is taken by reference, which holds
    // because the joins below come before the return.
    for (IntRect const& strip : kArea.DivideIntoHorizontalStrips(threadCount))
        threads.emplace_back([&s, strip, work] {
            BFImageBuffer view(*s.image, strip);
            work(view);
        });
    // A std::thread destroyed while still joinable ends the program. The joins also keep one
    // iteration from overlapping the next.
    for (std::thread& t : threads)
        t.join();
}

void BM_ClampReference24MP(benchmark::State& state)
{
    Setup s;
    for (auto _ : state)
    {
        onStrips(s, [](BFImageBuffer& view) {
            for (int y = view.area.top; y < view.area.bottom; ++y)
            {
                float* p = TypedSample<float>(view, view.area.left, y, 0);
                // The samples already lie within 0 and 1, so the clamp changes none of them and
                // each iteration meets the same data.
                for (int x = 0; x < view.Width(); ++x)
                    p[x] = std::min(1.0f, std::max(0.0f, p[x]));
            }
        });
        benchmark::ClobberMemory();
    }
}
// Real time is needed because the processor time of the calling thread leaves out what the strip
// threads do.
BENCHMARK(BM_ClampReference24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MonochromeGrain24MP(benchmark::State& state)
{
    Setup s;
    for (auto _ : state)
    {
        onStrips(s, [&s](BFImageBuffer& view) { applyMonochromeGrain(s.parameters, 3, view); });
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MonochromeGrain24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MonochromeGrain24MPOneThread(benchmark::State& state)
{
    Setup s;
    for (auto _ : state)
    {
        // One strip still runs on a started thread, so this differs from the run above only in how
        // the area is divided.
        onStrips(s, [&s](BFImageBuffer& view) { applyMonochromeGrain(s.parameters, 3, view); }, 1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_MonochromeGrain24MPOneThread)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ColorGrain24MP(benchmark::State& state)
{
    Setup s;
    // Replaces the grey image before the first onStrips call, which takes its views from whatever
    // image Setup holds then.
    s.image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), kArea, 4);
    for (int y = kArea.top; y < kArea.bottom; ++y)
        for (int x = kArea.left; x < kArea.right; ++x)
            for (int c = 0; c < 3; ++c)
                *TypedSample<float>(*s.image, x, y, c) = float((x * (c + 1) + y) % 1000) / 1000.0f;
    for (auto _ : state)
    {
        onStrips(s, [&s](BFImageBuffer& view) { applyColorGrain(s.parameters, 3, nullptr, view, view); });
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_ColorGrain24MP)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
