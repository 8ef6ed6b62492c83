// The CPU demosaic methods behind DemosaicBayer and DemosaicXTrans, on one
// thread with the curve wrap on, as the raw colour stage runs them:
//   - speed: each Bayer method on a 24-megapixel mosaic (6000 x 4000) and
//     each X-Trans method on 26 megapixels (6240 x 4160) and the
//     homogeneity-directed X-Trans interpolation with one and with three
//     passes (method 3 runs one), beside the early
//     pipeline's LSLCDFastFloat on the same Bayer mosaic, with the peak
//     resident memory of the process after the run (run one benchmark per
//     process with --benchmark_filter for a per-method figure);
//   - accuracy: the PSNR of each method against the full-colour original of a
//     mosaiced picture (ImageMagick's built-in "logo:", softened by a
//     one-pixel blur, 16 bits), beside LibRaw's own AHD on the same mosaic
//     written as a DNG; each channel gets its best gain first, as LibRaw
//     scales its output. The methods run with the curve wrap on and off.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BFImageBuffer.h"
#include "CfaWorkImage.h"
#include "DemosaicCurveWrap.h"
#include "DemosaicBayer.h"
#include "DemosaicAccuracy.h"
#include "DemosaicBench.h"
#include "DemosaicSupport.h"
#include "DemosaicXTrans.h"
#include "AHDXTransFastFloat.h"
#include "LSLCDFastFloat.h"
#include "DummyAbortTester.h"
#include "NeverAbort.h"

namespace
{

IntRect const kBayerImage(0, 0, 6000, 4000);
IntRect const kXTransImage(0, 0, 6240, 4160);
CfaPattern const kRGGB{{0, 1}, {1, 2}};
CfaPattern const kXTrans{{1, 1, 0, 1, 1, 2}, {1, 1, 2, 1, 1, 0}, {2, 0, 1, 0, 2, 1},
                         {1, 1, 2, 1, 1, 0}, {1, 1, 0, 1, 1, 2}, {0, 2, 1, 2, 0, 1}};

DemosaicOptions const& Options()
{
    static DemosaicOptions const options = [] {
        DemosaicOptions o;
        FillLabCurve(o.labCurve);
        return o;
    }();
    return options;
}

double PeakRssMegabytes()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// A three-sample buffer whose pixels carry the single-sample mosaic's value
// in the sample of their colour.
void SpreadMosaic(BFImageBuffer const& mosaic, BFImageBuffer& rgb, CfaPattern const& pattern)
{
    int const n = int(pattern.size());
    for (int y = mosaic.area.top; y < mosaic.area.bottom; ++y)
        for (int x = mosaic.area.left; x < mosaic.area.right; ++x)
        {
            uint16_t* p = TypedSample<uint16_t>(rgb, x, y, 0);
            p[0] = p[1] = p[2] = 0;
            p[pattern[size_t(y % n)][size_t(x % n)]] = *TypedSample<uint16_t>(mosaic, x, y, 0);
        }
}

template <typename Run>
void MeasureInPlace(benchmark::State& state, IntRect const& image, CfaPattern const& pattern, Run run)
{
    auto colourAt = [&pattern](int x, int y) {
        return pattern[size_t(y % int(pattern.size()))][size_t(x % int(pattern.size()))];
    };
    static BFImageBuffer* mosaics[2] = {nullptr, nullptr};
    int const which = pattern.size() == 6 ? 1 : 0;
    if (!mosaics[which])
        mosaics[which] = new BFImageBuffer(gradientMosaic(image, colourAt));
    BFImageBuffer buffer(PixelOrganization(), image, 2);
    DemosaicToneTables::shared();
    for (auto _ : state)
    {
        state.PauseTiming();
        SpreadMosaic(*mosaics[which], buffer, pattern);
        state.ResumeTiming();
        if (!run(buffer))
        {
            state.SkipWithError("the method refused the mosaic");
            return;
        }
        benchmark::ClobberMemory();
    }
    state.counters["MPix/s"] =
        benchmark::Counter(double(image.Area()) * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = PeakRssMegabytes();
}

void BM_DemosaicBayer(benchmark::State& state)
{
    int const method = int(state.range(0));
    MeasureInPlace(state, kBayerImage, kRGGB,
                   [method](BFImageBuffer& b) { return DemosaicBayer(Options(), b, kRGGB, method, true); });
}

void BM_DemosaicXTrans(benchmark::State& state)
{
    int const method = int(state.range(0));
    MeasureInPlace(state, kXTransImage, kXTrans,
                   [method](BFImageBuffer& b) { return DemosaicXTrans(Options(), b, kXTrans, method, true); });
}

// Method 3 with a pass count of its own: the curve wrap, the work copy and
// the homogeneity-directed interpolation, as the dispatcher runs it.
bool MarkesteijnWithPasses(BFImageBuffer& buffer, int passes, bool curve)
{
    if (curve)
        EncodeForDemosaic(buffer);
    CfaWorkImage work;
    work.load(buffer, kXTrans);
    DummyAbortTester never;
    bool const ok = !work.failed && DemosaicXTransMarkesteijn(work, never, passes);
    if (ok)
        work.store(buffer);
    work.release();
    if (ok && curve)
        DecodeAfterDemosaic(buffer);
    return ok;
}

void BM_XTransMarkesteijnPasses(benchmark::State& state)
{
    int const passes = int(state.range(0));
    MeasureInPlace(state, kXTransImage, kXTrans,
                   [passes](BFImageBuffer& b) { return MarkesteijnWithPasses(b, passes, true); });
}

// The early pipeline's entry on the same mosaic, in 512-pixel tiles.
void BM_LSLCDFastFloat(benchmark::State& state)
{
    auto colourAt = [](int x, int y) { return kRGGB[size_t(y & 1)][size_t(x & 1)]; };
    static BFImageBuffer const mosaic = gradientMosaic(kBayerImage, colourAt);
    BFImageBuffer source(mosaic);
    BFImageBuffer output(PixelOrganization(), kBayerImage, 2);
    std::vector<IntRect> const tiles = kBayerImage.DivideIntoBlocks(512);
    measureDemosaic(state, output, source, tiles, [](BFImageBuffer& s, BFImageBuffer& o) {
        NeverAbort never;
        return LSLCDFastFloat(&s, &o, std::vector<std::vector<int>>{{0, 1}, {1, 2}}, never);
    });
    state.counters["peak_MB"] = PeakRssMegabytes();
}

// ---- Accuracy

using Picture = DemosaicPicture;

Picture const& Original()
{
    static Picture const picture = readPictureThroughConvert("logo: -blur 0x1");
    return picture;
}

double Psnr(Picture const& original, std::vector<double> const& got)
{
    return demosaicPsnr(original, got);
}

// The original through the pattern, as a three-sample buffer.
BFImageBuffer MosaicOfOriginal(CfaPattern const& pattern)
{
    Picture const& p = Original();
    BFImageBuffer b(PixelOrganization(), IntRect(0, 0, p.width, p.height), 2);
    int const n = int(pattern.size());
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
        {
            uint16_t* px = TypedSample<uint16_t>(b, x, y, 0);
            int const c = pattern[size_t(y % n)][size_t(x % n)];
            px[0] = px[1] = px[2] = 0;
            px[c] = p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3 + size_t(c)];
        }
    return b;
}

std::vector<double> SamplesOf(BFImageBuffer const& b)
{
    std::vector<double> out;
    for (int y = b.area.top; y < b.area.bottom; ++y)
        for (int x = b.area.left; x < b.area.right; ++x)
            for (int c = 0; c < 3; ++c)
                out.push_back(*TypedSample<uint16_t>(b, x, y, c));
    return out;
}

uint8_t const kRggbCodes[4] = {0, 1, 1, 2};

bool LibRawAhd(std::vector<double>& out)
{
    return libRawAhdOfPicture(Original(), kRggbCodes, "/tmp/lumivane_bench_demosaic.dng", out);
}

// LibRaw's whole development of a 24-megapixel DNG with AHD, the same
// gradient mosaic the methods above demosaic (run with OMP_NUM_THREADS=1 for
// one thread: Debian's LibRaw may use OpenMP). Opening and unpacking are
// outside the timing.
void BM_LibRawAhd24MP(benchmark::State& state)
{
    auto colourAt = [](int x, int y) { return kRGGB[size_t(y & 1)][size_t(x & 1)]; };
    BFImageBuffer const mosaic = gradientMosaic(kBayerImage, colourAt);
    measureLibRawAhd(state, mosaic, kRggbCodes, "/tmp/lumivane_bench_demosaic_24mp.dng");
    state.counters["peak_MB"] = PeakRssMegabytes();
}

// False, and the benchmark skipped, when there is no original picture to
// measure against.
bool HaveOriginal(benchmark::State& state)
{
    if (!Original().rgb.empty())
        return true;
    state.SkipWithError("ImageMagick's convert is not installed");
    return false;
}

void BM_AccuracyLibRawAhd(benchmark::State& state)
{
    if (!HaveOriginal(state))
        return;
    std::vector<double> out;
    for (auto _ : state)
        if (!LibRawAhd(out))
        {
            state.SkipWithError("LibRaw could not develop the DNG");
            return;
        }
    state.counters["PSNR_dB"] = Psnr(Original(), out);
}

using DemosaicMethods = bool (*)(DemosaicOptions const&, BFImageBuffer&, CfaPattern, int32_t, bool);

// The accuracy of run (the buffer, the curve wrap as argument 1 gives it:
// success) on a fresh mosaic of the whole picture each iteration.
template <typename Run>
void AccuracyOf(benchmark::State& state, CfaPattern const& pattern, Run run)
{
    if (!HaveOriginal(state))
        return;
    bool const curve = state.range(1) != 0;
    BFImageBuffer b = MosaicOfOriginal(pattern);
    for (auto _ : state)
    {
        state.PauseTiming();
        b = MosaicOfOriginal(pattern);
        state.ResumeTiming();
        if (!run(b, curve))
        {
            state.SkipWithError("the method refused the mosaic");
            return;
        }
    }
    state.counters["PSNR_dB"] = Psnr(Original(), SamplesOf(b));
}

// A method (argument 0) of demosaic, with the curve wrap (argument 1) or
// without.
void AccuracyOfMethod(benchmark::State& state, CfaPattern const& pattern, DemosaicMethods demosaic)
{
    int const method = int(state.range(0));
    AccuracyOf(state, pattern, [&](BFImageBuffer& b, bool curve) {
        return demosaic(Options(), b, pattern, method, curve);
    });
}

void BM_AccuracyBayer(benchmark::State& state)
{
    AccuracyOfMethod(state, kRGGB, DemosaicBayer);
}

// The early pipeline's tile entries on the whole picture.
template <typename Entry>
void AccuracyOfEntry(benchmark::State& state, CfaPattern const& pattern, Entry entry)
{
    if (!HaveOriginal(state))
        return;
    Picture const& p = Original();
    IntRect const area(0, 0, p.width, p.height);
    int const n = int(pattern.size());
    BFImageBuffer mosaic(PixelOrganization::SingleChannel(), area, 2);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            *TypedSample<uint16_t>(mosaic, x, y, 0) =
                p.rgb[(size_t(y) * size_t(p.width) + size_t(x)) * 3 + size_t(pattern[size_t(y % n)][size_t(x % n)])];
    std::vector<std::vector<int>> const layout(pattern.begin(), pattern.end());
    BFImageBuffer out(PixelOrganization(), area, 2);
    for (auto _ : state)
    {
        NeverAbort never;
        if (!entry(&mosaic, &out, layout, never))
        {
            state.SkipWithError("refused");
            return;
        }
    }
    state.counters["PSNR_dB"] = Psnr(Original(), SamplesOf(out));
}

// The tile entries' plain forms, each also overloaded with a work buffer.
using TileEntry = bool (*)(BFImageBuffer*, BFImageBuffer*, const std::vector<std::vector<int>>&, AbortTester&);

void BM_AccuracyLSLCDFastFloat(benchmark::State& state)
{
    AccuracyOfEntry(state, kRGGB, static_cast<TileEntry>(LSLCDFastFloat));
}

void BM_AccuracyAHDXTransFastFloat(benchmark::State& state)
{
    AccuracyOfEntry(state, kXTrans, AHDXTransFastFloat);
}

void BM_AccuracyXTrans(benchmark::State& state)
{
    AccuracyOfMethod(state, kXTrans, DemosaicXTrans);
}

// Arguments: passes, curve wrap.
void BM_AccuracyXTransMarkesteijnPasses(benchmark::State& state)
{
    int const passes = int(state.range(0));
    AccuracyOf(state, kXTrans,
               [passes](BFImageBuffer& b, bool curve) { return MarkesteijnWithPasses(b, passes, curve); });
}

}  // namespace

BENCHMARK(BM_LSLCDFastFloat)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LibRawAhd24MP)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_DemosaicBayer)->DenseRange(0, 12)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_DemosaicXTrans)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_XTransMarkesteijnPasses)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AccuracyLibRawAhd)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AccuracyLSLCDFastFloat)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AccuracyAHDXTransFastFloat)->Unit(benchmark::kMillisecond)->Iterations(1);
// Arguments: method, curve wrap (1 as the raw colour stage runs it, 0 off).
BENCHMARK(BM_AccuracyBayer)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_AccuracyXTrans)->ArgsProduct({{0, 1, 2, 3, 4}, {1, 0}})->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AccuracyXTransMarkesteijnPasses)
    ->ArgsProduct({{1, 3}, {1, 0}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
