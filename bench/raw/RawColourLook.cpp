// The raw colour stage's per-tile work on 512 x 512 squares: the raw colour
// render beside a plain loop of three table reads per sample (its lower bound),
// and the look adjustments (local contrast and three-box sharpening) beside
// OpenCV's box blurs of the same square (the three sharpening boxes and the
// 21 x 21 contrast box), the comparable filter work.

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <random>
#include <vector>

#include "BFImageBuffer.h"
#include "RawColorRender.h"
#include "RawColorTables.h"
#include "RawLookAdjustments.h"

namespace
{

constexpr int kSide = 512;
IntRect const kArea(0, 0, kSide, kSide);

// Smooth gradients with mild noise, as a photograph's square is, rather than
// white noise, which would measure branch and cache misses only.
BFImageBuffer SceneSquare()
{
    BFImageBuffer b(PixelOrganization(ColorModelRGB, 3, false), kArea, 2);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> noise(-300, 300);
    for (int y = 0; y < kSide; ++y)
    {
        auto* p = static_cast<uint16_t*>(b(Vector2<int>(0, y), 0));
        for (int x = 0; x < kSide; ++x)
        {
            int const base[3] = {x * 120, y * 110, (x + y) * 60};
            for (int c = 0; c < 3; ++c)
                p[x * 3 + c] = uint16_t(std::min(65535, std::max(0, 1000 + base[c] + noise(random))));
        }
    }
    return b;
}

BFImageBuffer const& Source()
{
    static BFImageBuffer const b = SceneSquare();
    return b;
}

RawColorTables const& Tables()
{
    static RawColorTables const t = [] {
        RawColorTables tables;
        tables.prepare(0.5f, 1000);
        return tables;
    }();
    return t;
}

void BM_RenderRawColor(benchmark::State& state)
{
    RawColorTables tables = Tables();
    BFImageBuffer work(PixelOrganization(ColorModelRGB, 3, false), kArea, 2);
    std::vector<std::vector<float>> const camera = {{1.2f, -0.1f, -0.1f, 0}, {-0.2f, 1.3f, -0.1f, 0}, {0, -0.3f, 1.3f, 0}};
    for (auto _ : state)
    {
        work.CopyFrom(kArea, Source());
        RenderRawColor({}, work, 0, 0, kRawColorPerPixel, {}, 200.0f, 0.5f, {0.95f, 0.95f, 0.95f}, camera, 1000, false,
                       tables.gamma, tables.tone, tables.exposure, nullptr);
        benchmark::DoNotOptimize(work.data);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_RenderRawColor)->Unit(benchmark::kMicrosecond);

void BM_ThreeTableReadsReference(benchmark::State& state)
{
    RawColorTables const& tables = Tables();
    BFImageBuffer work(PixelOrganization(ColorModelRGB, 3, false), kArea, 2);
    for (auto _ : state)
    {
        work.CopyFrom(kArea, Source());
        for (int y = 0; y < kSide; ++y)
        {
            auto* p = static_cast<uint16_t*>(work(Vector2<int>(0, y), 0));
            for (int i = 0; i < kSide * 3; ++i)
                p[i] = uint16_t(tables.gamma[size_t(tables.tone[size_t(tables.exposure[p[i]])])]);
        }
        benchmark::DoNotOptimize(work.data);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_ThreeTableReadsReference)->Unit(benchmark::kMicrosecond);

void BM_RawLookAdjustments(benchmark::State& state)
{
    BFImageBuffer work(PixelOrganization(ColorModelRGB, 3, false), kArea, 2);
    RawLookAdjustments values;
    values.contrast = 150;  // local
    values.detail = 20;
    for (auto _ : state)
    {
        work.CopyFrom(kArea, Source());
        ApplyRawLookAdjustments(work, values);
        benchmark::DoNotOptimize(work.data);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_RawLookAdjustments)->Unit(benchmark::kMicrosecond);

void BM_OpenCVThreeBoxBlursReference(benchmark::State& state)
{
    cv::Mat const source(kSide, kSide, CV_16UC3, Source().data, size_t(Source().rowStride));
    cv::Mat work, small, middle, large;
    for (auto _ : state)
    {
        source.copyTo(work);
        cv::blur(work, small, cv::Size(5, 5));
        cv::blur(work, middle, cv::Size(9, 9));
        cv::blur(work, large, cv::Size(13, 13));
        cv::blur(work, large, cv::Size(21, 21));
        benchmark::DoNotOptimize(large.data);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kSide) * kSide);
}
BENCHMARK(BM_OpenCVThreeBoxBlursReference)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
