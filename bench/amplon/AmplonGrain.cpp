// The enlargement's film grain over the rows of a 24-megapixel output (6000
// x 4000, cells of 2.25 pixels, as at 200 ppi): the field's octave sums of a
// row eight pixels at a time beside the same sums one pixel at a time, in the
// same run, on one thread; and the whole grain step (sums, limit, rounding
// into the samples) over 8-bit RGB rows. Reported: nanoseconds per pixel and
// the ratio of the one-at-a-time time to the eight-at-a-time time. Each run
// also checks that both ways give the same bits.
// Goal: the eight-at-a-time sums at least 1.5 times as fast.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "AddFilmGrain.h"
#include "DummyProgressUpdateSink.h"
#include "FBMFieldFast.h"
#include "FilmGrainRows.h"
#include "NeverAbort.h"

namespace
{

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr float kCell = 2.25f;

// Seconds for every row's octave sums, one way; out holds the last row.
double RowSums(amplon::FBMFieldFast const& field, bool wide, std::vector<float>& out)
{
    auto const start = std::chrono::steady_clock::now();
    for (int y = 0; y < kHeight; ++y)
    {
        field.OctaveSumRow(y, 0, kWidth, out.data(), wide);
        benchmark::DoNotOptimize(out.data());
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_GrainOctaveSums(benchmark::State& state)
{
    amplon::FBMFieldFast const field(32, Vector2<float>(kCell, kCell), amplon::GrainAmplitude<unsigned char>(0.15f, 1.0));
    std::vector<float> wide(kWidth), single(kWidth);
    double const pixels = double(kWidth) * kHeight;
    for (auto _ : state)
    {
        double const eights = RowSums(field, true, wide);
        double const ones = RowSums(field, false, single);
        if (std::memcmp(wide.data(), single.data(), wide.size() * sizeof(float)) != 0)
        {
            state.SkipWithError("the two ways gave different sums");
            return;
        }
        state.SetIterationTime(eights);
        state.counters["eights_ns_per_px"] = eights * 1e9 / pixels;
        state.counters["ones_ns_per_px"] = ones * 1e9 / pixels;
        state.counters["speedup"] = ones / eights;
    }
}

void BM_GrainStep8Bit(benchmark::State& state)
{
    Image<unsigned char> image(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, kWidth, kHeight));
    image.Fill(static_cast<unsigned char>(128), image.area);
    DummyProgressUpdateSink progress;
    NeverAbort abort;
    for (auto _ : state)
    {
        auto const start = std::chrono::steady_clock::now();
        amplon::AddFilmGrain(image, 1, progress, abort, 200.0f, 0.15f, 1.0);
        double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        state.counters["ns_per_px"] = seconds * 1e9 / (double(kWidth) * kHeight);
    }
}

} // namespace

BENCHMARK(BM_GrainOctaveSums)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrainStep8Bit)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
