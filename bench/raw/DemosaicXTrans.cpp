// X-Trans demosaic of a 24-megapixel mosaic (6000 x 4000) on one thread: the
// homogeneity-directed demosaic beside a plain bilinear demosaic (each colour
// the mean of its cells in the 3 x 3 neighbourhood, which in this layout
// always holds all three), the cheapest usable method. Argument: the side of
// the output tiles each call gets, 512 (one interpolation tile per call) or
// 1500 (as the early raw pipeline cuts the image for 16 tasks; each call then
// runs two interpolation tiles in each direction).

#include <benchmark/benchmark.h>

#include <vector>

#include "AHDXTransFastFloat.h"
#include "BFImageBuffer.h"
#include "DemosaicBench.h"
#include "NeverAbort.h"

namespace
{

IntRect const kImage(0, 0, 6000, 4000);
std::vector<std::vector<int>> const kPattern{{1, 2, 1, 1, 0, 1}, {0, 1, 0, 2, 1, 2}, {1, 2, 1, 1, 0, 1},
                                             {1, 0, 1, 1, 2, 1}, {2, 1, 2, 0, 1, 0}, {1, 0, 1, 1, 2, 1}};

// A lambda, not a function, so that the shared loops inline it.
auto const colourAt = [](int x, int y) { return kPattern[size_t(y % 6)][size_t(x % 6)]; };

BFImageBuffer& Mosaic()
{
    static BFImageBuffer m = gradientMosaic(kImage, colourAt);
    return m;
}

template <typename Run>
void Measure(benchmark::State& state, Run run)
{
    BFImageBuffer output(PixelOrganization(), kImage, 2);
    measureDemosaic(state, output, Mosaic(), kImage.DivideIntoBlocks(int(state.range(0))), run);
}

void BM_AHDXTransFastFloat(benchmark::State& state)
{
    NeverAbort never;
    Measure(state, [&](BFImageBuffer& s, BFImageBuffer& o) { return AHDXTransFastFloat(&s, &o, kPattern, never); });
}

void BM_BilinearPlain(benchmark::State& state)
{
    Measure(state, [](BFImageBuffer& s, BFImageBuffer& o) {
        bilinearDemosaic(s, o, colourAt);
        return true;
    });
}

}  // namespace

BENCHMARK(BM_AHDXTransFastFloat)->Arg(512)->Arg(1500)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_BilinearPlain)->Arg(512)->Unit(benchmark::kMillisecond)->Iterations(2);

BENCHMARK_MAIN();
