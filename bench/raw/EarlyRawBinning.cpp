// Reduced early raw development of a 24-megapixel Bayer mosaic (6000 x 4000
// into 3000 x 2000, one pixel per 2 x 2 cell) on one thread: the vector form
// of the binning beside its plain per-pixel loop.

#include <benchmark/benchmark.h>

#include <random>

#include "BFImageBuffer.h"
#include "DemosaicTask.h"

namespace
{

IntRect const kMosaic(0, 0, 6000, 4000);
IntRect const kReduced(0, 0, 3000, 2000);
constexpr int kRGGB = 74;

BFImageBuffer const& Mosaic()
{
    static BFImageBuffer const m = [] {
        BFImageBuffer b(PixelOrganization::SingleChannel(), kMosaic, 2);
        std::mt19937 random(5);
        std::uniform_int_distribution<int> value(0, 65535);
        for (int y = 0; y < kMosaic.bottom; ++y)
            for (int x = 0; x < kMosaic.right; ++x)
                *TypedSample<uint16_t>(b, x, y, 0) = uint16_t(value(random));
        return b;
    }();
    return m;
}

void Bin(benchmark::State& state, bool vector)
{
    BFImageBuffer const& source = Mosaic();
    BFImageBuffer output(PixelOrganization(ColorModelRGB, 3, false), kReduced, 2);
    for (auto _ : state)
    {
        DemosaicTask::binBayerRows(source, output, kRGGB, vector);
        benchmark::DoNotOptimize(output.data);
    }
    state.counters["MPix/s"] =
        benchmark::Counter(double(kMosaic.Area()) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void BM_BinBayerVector(benchmark::State& state)
{
    Bin(state, true);
}

void BM_BinBayerPlain(benchmark::State& state)
{
    Bin(state, false);
}

}  // namespace

BENCHMARK(BM_BinBayerVector)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_BinBayerPlain)->Unit(benchmark::kMillisecond)->Iterations(10);

BENCHMARK_MAIN();
