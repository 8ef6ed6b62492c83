// The pedestal of a 24 MP plane of logarithmic code values, on the
// processor: the pedestal filter alone, and the Laplacian pedestal filter
// over five levels with cascading masks; beside them, in the same run, the
// OpenCV steps of the full-size level (a 5 x 5 Gaussian, a 3 x 3 Sobel pair
// and a 7 x 7 Gaussian) as the yardstick. Eight threads each.

#include <benchmark/benchmark.h>

#include "BFImageBuffer.h"
#include "LaplacianPedestalFilter.h"
#include "PedestalFilter.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace
{

constexpr int kWide = 6000;
constexpr int kHigh = 4000;
constexpr int kThreads = 8;

BFImageBufferPtr const& plane()
{
    static BFImageBufferPtr const p = [] {
        auto b = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false),
                                                 IntRect(0, 0, kWide, kHigh), 4);
        b->maxValue = 32767;
        for (int y = 0; y < kHigh; ++y)
        {
            float* row = TypedSample<float>(*b, 0, y, 0);
            for (int x = 0; x < kWide; ++x)
            {
                uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
                h ^= h >> 13;
                row[x] = 15000.0f + 3000.0f * std::sin(0.003f * float(x)) * std::cos(0.002f * float(y)) +
                         (x % 1500 > 750 ? 2500.0f : 0.0f) + float(h & 255u);
            }
        }
        return b;
    }();
    return p;
}

BFImageBufferPtr output()
{
    auto b = std::make_shared<BFImageBuffer>(plane()->organization, plane()->area, 4);
    b->maxValue = 32767;
    return b;
}

void pedestal(benchmark::State& state)
{
    auto out = output();
    PedestalFilter f;
    f.setThreadLimit(kThreads);
    f.setImages(plane(), out, IntRect());
    f.setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.filter());
}

void laplacianPedestal(benchmark::State& state)
{
    auto out = output();
    for (auto _ : state)
    {
        LaplacianPedestalFilter p;
        p.setThreadLimit(kThreads);
        p.decimationThreadLimit = kThreads;
        p.interpolationThreadLimit = kThreads;
        p.cascadeMasks = true;
        p.pedestalFilter.produceCascadeMask = true;
        p.setInterpolation(1, 5, 0.5f);
        benchmark::DoNotOptimize(p.setLevelCount(5) && p.setImages(plane(), out, IntRect()) && p.initialize() &&
                                 p.decompose() && p.reconstruct());
    }
}

void openCVSteps(benchmark::State& state)
{
    cv::setNumThreads(kThreads);
    cv::Mat const in(kHigh, kWide, CV_32F, plane()->data, size_t(plane()->rowStride));
    cv::Mat blurred, gx, gy, magnitude, smooth;
    for (auto _ : state)
    {
        cv::GaussianBlur(in, blurred, cv::Size(5, 5), 1.0, 1.0, cv::BORDER_REFLECT_101);
        cv::Sobel(blurred, gx, CV_32F, 1, 0, 3, 0.25);
        cv::Sobel(blurred, gy, CV_32F, 0, 1, 3, 0.25);
        cv::magnitude(gx, gy, magnitude);
        cv::GaussianBlur(in, smooth, cv::Size(7, 7), 1.2, 1.2, cv::BORDER_REFLECT_101);
        benchmark::DoNotOptimize(smooth.data);
    }
}

}  // namespace

BENCHMARK(pedestal)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(laplacianPedestal)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(openCVSteps)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_MAIN();
