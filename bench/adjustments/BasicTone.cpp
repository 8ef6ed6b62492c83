// The basic panel's tone step over 24 megapixels of planar float rows (a
// photograph-like field), single thread, row by row:
// BasicRenderDNG::ApplyToneLutPair through a real curve pair (exposure,
// highlights, shadows, contrast, blacks and whites), beside a plain per-pixel
// loop that does the same three table lookups with std::floor and std::ceil
// and nothing else (no hue keeping).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "BasicRenderDNG.h"
#include "ToneLutPair.h"

namespace
{

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kN = 65536;

struct PlanarImage
{
    std::vector<float> red, green, blue;
};

// A photograph-like field: smooth colour gradients with a little noise,
// values up to about 1.3 so that the high half is read as well.
PlanarImage const& Source()
{
    static PlanarImage const image = [] {
        PlanarImage p;
        std::size_t const size = std::size_t(kWidth) * kHeight;
        p.red.resize(size);
        p.green.resize(size);
        p.blue.resize(size);
        std::mt19937 random(5);
        std::normal_distribution<float> noise(0.0f, 0.01f);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                std::size_t const i = std::size_t(y) * kWidth + std::size_t(x);
                float const u = float(x) / kWidth;
                float const v = float(y) / kHeight;
                float const base = 0.65f + 0.6f * std::sin(6.0f * u + 2.0f * v) * std::cos(3.0f * v);
                p.red[i] = base * (0.9f + 0.2f * u) + noise(random);
                p.green[i] = base * (0.8f + 0.1f * v) + noise(random);
                p.blue[i] = base * (0.7f + 0.3f * u * v) + noise(random);
            }
        return p;
    }();
    return image;
}

ToneLutPair const& Pair()
{
    static ToneLutPair const pair = [] {
        ToneLutPair p;
        ExposureCurveCoefficients exposure;
        BasicRenderDNG::ExposureDNGEXPLUT(p.lowHalf, p.highHalf, kN, exposure, 0.6f, 1.0f, 1.0f);
        BasicRenderDNG::HighlightsDNGLUT(p.lowHalf, p.highHalf, kN, -40.0f, 0.8f, 0.3f, 0.6f);
        BasicRenderDNG::ShadowsDNGLUT(p.lowHalf, p.highHalf, kN, 30.0f, 0.1f, 0.3f, 0.5f);
        BasicRenderDNG::ContrastDNGLUT(p.lowHalf, p.highHalf, kN, 25.0f, 0.4f);
        BlacksAndWhitesPoints points;
        BasicRenderDNG::BlacksAndWhitesDNGLUT(p.lowHalf, p.highHalf, kN, points, 20.0f, -15.0f, 0.05f, 0.45f);
        return p;
    }();
    return pair;
}

void SetRate(benchmark::State& state)
{
    state.counters["MP/s"] =
        benchmark::Counter(double(state.iterations()) * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
}

void BM_ApplyToneLutPair(benchmark::State& state)
{
    PlanarImage const& source = Source();
    ToneLutPair const& pair = Pair();
    std::vector<float> red(kWidth), green(kWidth), blue(kWidth);
    for (auto _ : state)
    {
        for (int y = 0; y < kHeight; ++y)
        {
            std::size_t const row = std::size_t(y) * kWidth;
            BasicRenderDNG::ApplyToneLutPair(&source.red[row], &source.green[row], &source.blue[row], red.data(),
                                             green.data(), blue.data(), kWidth, pair.lowHalf, pair.highHalf, kN);
            benchmark::DoNotOptimize(red.data());
            benchmark::DoNotOptimize(green.data());
            benchmark::DoNotOptimize(blue.data());
        }
    }
    SetRate(state);
}
BENCHMARK(BM_ApplyToneLutPair)->Unit(benchmark::kMillisecond);

// The reference: per pixel and channel, clamp, pick the half, look up with
// floor and ceil, multiply and clamp.
inline float PlainLookup(float v, float const* low, float const* high)
{
    v = std::isfinite(v) ? std::min(std::max(v, 0.0f), 2.0f) : 0.0f;
    float const* table = v <= 1.0f ? low : high;
    float const p = std::min(std::max((v <= 1.0f ? v : v - 1.0f) * float(kN - 1), 0.0f), float(kN - 1));
    float const f0 = std::floor(p);
    float const f1 = std::ceil(p);
    float const gain = f0 == f1 ? table[int(f0)] : (f1 - p) * table[int(f0)] + (p - f0) * table[int(f1)];
    return std::min(v * gain, 1.0f);
}

void BM_PlainLookupLoop(benchmark::State& state)
{
    PlanarImage const& source = Source();
    ToneLutPair const& pair = Pair();
    float const* low = pair.lowHalf.data();
    float const* high = pair.highHalf.data();
    std::vector<float> red(kWidth), green(kWidth), blue(kWidth);
    for (auto _ : state)
    {
        for (int y = 0; y < kHeight; ++y)
        {
            std::size_t const row = std::size_t(y) * kWidth;
            for (int x = 0; x < kWidth; ++x)
            {
                red[std::size_t(x)] = PlainLookup(source.red[row + std::size_t(x)], low, high);
                green[std::size_t(x)] = PlainLookup(source.green[row + std::size_t(x)], low, high);
                blue[std::size_t(x)] = PlainLookup(source.blue[row + std::size_t(x)], low, high);
            }
            benchmark::DoNotOptimize(red.data());
            benchmark::DoNotOptimize(green.data());
            benchmark::DoNotOptimize(blue.data());
        }
    }
    SetRate(state);
}
BENCHMARK(BM_PlainLookupLoop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
