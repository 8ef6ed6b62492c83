// The shadow and highlight filter with the render stage's arguments (first
// chain on) on photograph-like RGB float fields: 6000 x 4000 through the
// parallel family with each compiled processor variant on 8 Halide threads,
// in row bands as the entry point runs it; the same image in one call (the
// memory without bands); a 2048 x 1365 preview; a 300 x 200 thumbnail
// through the serial family on one thread. Beside them, the plain scalar
// reference on a 600 x 400 crop (its full-image time would be minutes) and
// the pipeline on that crop. Counters: megapixels per second and the
// process's peak resident memory during the run (VmHWM after a reset), which
// includes the input and output images (2 x 288 MB at 6000 x 4000).

#include <benchmark/benchmark.h>

#include "PeakMemory.h"

#include "ShadowHighlightBands.h"
#include "ShadowHighlightDispatcher.h"
#include "ShadowHighlightReference.h"
#include "ShadowHighlightTestData.h"

#include <HalideRuntime.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <utility>
#include <string>

namespace {

constexpr int kWidth = 6000, kHeight = 4000;

// One test field per size, made once.
ShadowHighlightImage &source(int width, int height) {
    static std::map<std::pair<int, int>, ShadowHighlightImage> images;
    auto found = images.find({width, height});
    if (found == images.end()) {
        found = images.emplace(std::make_pair(width, height), ShadowHighlightImage(0, 0, width, height, 3)).first;
        fillTestPattern(found->second, 7);
    }
    return found->second;
}

void runPipeline(benchmark::State &state, ShadowHighlightFamily family, ShadowHighlightVariant variant, int width,
                 int height, int threads, int64_t maxBandPixels = ShadowHighlightBands::defaultMaxBandPixels) {
    if (!ShadowHighlightDispatcher::isSupported(variant)) {
        state.SkipWithError("variant not supported by this processor");
        return;
    }
    halide_set_num_threads(threads);
    ShadowHighlightImage &in = source(width, height);
    ShadowHighlightImage out(0, 0, width, height, 3);
    const ShadowHighlightArguments a;
    const ShadowHighlightFunction fn = ShadowHighlightDispatcher::function(family, variant);
    resetPeakMemory();
    for (auto _ : state) {
        const int result = ShadowHighlightBands::run(fn, maxBandPixels, in.buffer(),
                                                     a.p0, a.p1, a.p2, a.p3, a.p5, a.p9, a.p6, a.p7, a.p8, a.p10,
                                                     a.p11, a.p12, a.p13, out.buffer());
        if (result != 0) state.SkipWithError("pipeline failed");
        benchmark::DoNotOptimize(out.data.data());
    }
    state.counters["MPix/s"] =
        benchmark::Counter(double(width) * height * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peakMB"] = peakMemoryMB();
}

// Argument: the variant (0 baseline, 1 AVX, 2 AVX2).
void BM_Pipeline6000x4000(benchmark::State &state) {
    runPipeline(state, ShadowHighlightFamily::Parallel, ShadowHighlightVariant(state.range(0)), kWidth, kHeight, 8);
}
BENCHMARK(BM_Pipeline6000x4000)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// The same image in one call, without row bands: the memory the bands save.
void BM_Pipeline6000x4000OneCall(benchmark::State &state) {
    runPipeline(state, ShadowHighlightFamily::Parallel, ShadowHighlightDispatcher::bestSupportedVariant(), kWidth,
                kHeight, 8, int64_t(1) << 40);
}
BENCHMARK(BM_Pipeline6000x4000OneCall)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

// A 2048 x 1365 preview.
void BM_Pipeline2048x1365(benchmark::State &state) {
    runPipeline(state, ShadowHighlightFamily::Parallel, ShadowHighlightDispatcher::bestSupportedVariant(), 2048,
                1365, 8);
}
BENCHMARK(BM_Pipeline2048x1365)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Pipeline600x400(benchmark::State &state) {
    runPipeline(state, ShadowHighlightFamily::Parallel, ShadowHighlightDispatcher::bestSupportedVariant(), 600, 400,
                8);
}
BENCHMARK(BM_Pipeline600x400)->Unit(benchmark::kMillisecond)->UseRealTime();

// A thumbnail through the serial family on one thread.
void BM_Serial300x200(benchmark::State &state) {
    runPipeline(state, ShadowHighlightFamily::Serial, ShadowHighlightDispatcher::bestSupportedVariant(), 300, 200, 1);
}
BENCHMARK(BM_Serial300x200)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ScalarReference600x400(benchmark::State &state) {
    ShadowHighlightImage &in = source(600, 400);
    ShadowHighlightImage out(0, 0, 600, 400, 3);
    const ShadowHighlightArguments a;
    for (auto _ : state) {
        ShadowHighlightReference::run(in, a, out);
        benchmark::DoNotOptimize(out.data.data());
    }
    state.counters["MPix/s"] =
        benchmark::Counter(600.0 * 400 * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ScalarReference600x400)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
