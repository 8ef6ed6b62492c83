// Bayer demosaic of a 24-megapixel mosaic (6000 x 4000) in 512 x 512 tiles on
// one thread: the luma-chroma demosaic beside a plain bilinear demosaic (each
// colour the mean of its cells in the 3 x 3 neighbourhood), the cheapest
// usable method, and beside the scalar reference form of the same algorithm.
// Argument 0 is a photograph-like mosaic, 1 white noise of random 16-bit
// values. The reference run also checks that its output is bit-identical to
// the fast form's and fails the benchmark when it is not.

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "BFImageBuffer.h"
#include "DemosaicBench.h"
#include "LSLCDFastFloat.h"
#include "LSLCDReference.h"
#include "NeverAbort.h"

namespace
{

IntRect const kImage(0, 0, 6000, 4000);
std::vector<std::vector<int>> const kPattern{{0, 1}, {1, 2}};

// A lambda, not a function, so that the shared loops inline it.
auto const colourAt = [](int x, int y) { return kPattern[size_t(y & 1)][size_t(x & 1)]; };

BFImageBuffer MakeNoise()
{
    BFImageBuffer b(PixelOrganization::SingleChannel(), kImage, 2);
    std::mt19937 random(17);
    for (int y = 0; y < kImage.bottom; ++y)
        for (int x = 0; x < kImage.right; ++x)
            *TypedSample<uint16_t>(b, x, y, 0) = uint16_t(random() & 0xffff);
    return b;
}

BFImageBuffer& Mosaic(int kind)
{
    static BFImageBuffer scene = gradientMosaic(kImage, colourAt);
    static BFImageBuffer noise = MakeNoise();
    return kind == 0 ? scene : noise;
}

std::vector<IntRect> const& Tiles()
{
    static std::vector<IntRect> const t = kImage.DivideIntoBlocks(512);
    return t;
}

// The fast form's output of each mosaic, kept for the reference's check.
std::unique_ptr<BFImageBuffer>& FastOutput(int kind)
{
    static std::unique_ptr<BFImageBuffer> outputs[2];
    return outputs[kind];
}

template <typename Run>
void Measure(benchmark::State& state, BFImageBuffer& output, Run run)
{
    measureDemosaic(state, output, Mosaic(int(state.range(0))), Tiles(), run);
}

bool RunFast(BFImageBuffer& s, BFImageBuffer& o)
{
    NeverAbort never;
    return LSLCDFastFloat(&s, &o, kPattern, never);
}

bool RunReference(BFImageBuffer& s, BFImageBuffer& o)
{
    NeverAbort never;
    return LSLCDReference(&s, &o, kPattern, never);
}

void BM_LSLCDFastFloat(benchmark::State& state)
{
    int const kind = int(state.range(0));
    auto& output = FastOutput(kind);
    output = std::make_unique<BFImageBuffer>(PixelOrganization(), kImage, 2);
    Measure(state, *output, RunFast);
}

void BM_LSLCDReference(benchmark::State& state)
{
    int const kind = int(state.range(0));
    BFImageBuffer output(PixelOrganization(), kImage, 2);
    Measure(state, output, RunReference);

    auto& fast = FastOutput(kind);
    if (!fast)
    {
        fast = std::make_unique<BFImageBuffer>(PixelOrganization(), kImage, 2);
        demosaicTiles(*fast, Mosaic(kind), Tiles(), RunFast);
    }
    bool const identical = std::memcmp(fast->data, output.data, size_t(output.bufferSize)) == 0;
    state.counters["identical"] = identical ? 1 : 0;
    if (!identical)
        state.SkipWithError("LSLCDReference and LSLCDFastFloat outputs differ");
}

void BM_BilinearPlain(benchmark::State& state)
{
    BFImageBuffer output(PixelOrganization(), kImage, 2);
    Measure(state, output, [](BFImageBuffer& s, BFImageBuffer& o) {
        bilinearDemosaic(s, o, colourAt);
        return true;
    });
}

}  // namespace

BENCHMARK(BM_LSLCDFastFloat)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_BilinearPlain)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LSLCDReference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
