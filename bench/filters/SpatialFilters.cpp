// The neighbourhood filters on a 24 MP float plane with 8 threads and with one,
// beside its OpenCV counterpart on the same buffers in the same run: the
// Gaussian blur at sigma 2, 10 and 50 (against GaussianBlur with the same
// kernel size), a general separable filter of 9 x 9 taps (against
// sepFilter2D), grey-scale dilation with a flat 5 x 5 disc (against
// dilate), all with mirrored borders (OpenCV's BORDER_REFLECT_101).
//
// Both sides are given the same thread count (the second argument; OpenCV's
// through cv::setNumThreads) and a warm-up run; CPU is the whole process's
// processor time, so CPU / Time shows how many threads a side really kept
// busy (OpenCV's filters of one plane run on one). The machine may be
// shared: compare medians of interleaved repetitions, for instance
// --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true.

#include <benchmark/benchmark.h>

#include "BFImageBuffer.h"
#include "GaussianFilterSep.h"
#include "GrayscaleDilationFilter.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace
{

constexpr int kWide = 6000;
constexpr int kHigh = 4000;
constexpr int kThreads = 8;

BFImageBufferPtr plane()
{
    auto b =
        std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false), IntRect(0, 0, kWide, kHigh), 4);
    for (int y = 0; y < kHigh; ++y)
    {
        float* row = TypedSample<float>(*b, 0, y, 0);
        for (int x = 0; x < kWide; ++x)
        {
            uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
            h ^= h >> 13;
            row[x] = 0.45f + 0.3f * std::sin(0.004f * float(x) + 0.003f * float(y)) +
                     0.03f * (float(h & 255u) / 255.0f - 0.5f);
        }
    }
    return b;
}

struct Buffers
{
    BFImageBufferPtr in = plane();
    BFImageBufferPtr out = std::make_shared<BFImageBuffer>(in->organization, in->area, 4);
    cv::Mat inMat{kHigh, kWide, CV_32F, in->data, size_t(in->rowStride)};
    cv::Mat outMat{kHigh, kWide, CV_32F, out->data, size_t(out->rowStride)};
};

Buffers& buffers()
{
    static Buffers b;
    return b;
}

void gaussian(benchmark::State& state)
{
    Buffers& b = buffers();
    GaussianFilterSep f;
    f.setSigma(float(state.range(0)), float(state.range(0)), 6.0f);
    f.setThreadLimit(int(state.range(1)));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.apply(*b.in, *b.out, IntRect()));
    state.counters["taps"] = f.kernelColumns;
}

void openCVGaussian(benchmark::State& state)
{
    Buffers& b = buffers();
    cv::setNumThreads(int(state.range(1)));
    float const sigma = float(state.range(0));
    int const size = GaussianFilterSep::kernelSizeFor(sigma, 6.0f);
    for (auto _ : state)
        cv::GaussianBlur(b.inMat, b.outMat, cv::Size(size, size), sigma, sigma, cv::BORDER_REFLECT_101);
    state.counters["taps"] = size;
    state.counters["threads"] = cv::getNumThreads();
}

std::vector<float> nineTaps()
{
    return {0.02f, 0.05f, 0.1f, 0.18f, 0.3f, 0.18f, 0.1f, 0.05f, 0.02f};
}

void separable(benchmark::State& state)
{
    Buffers& b = buffers();
    std::vector<float> const taps = nineTaps();
    BFImageBuffer kernel(PixelOrganization::SingleChannel(), IntRect(0, 0, 9, 1), 4);
    std::copy(taps.begin(), taps.end(), static_cast<float*>(kernel.data));
    SeparableFilter2D f;
    f.setKernels(kernel, false);
    f.setThreadLimit(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.apply(*b.in, *b.out, IntRect()));
}

void openCVSeparable(benchmark::State& state)
{
    Buffers& b = buffers();
    cv::setNumThreads(int(state.range(0)));
    cv::Mat const k(nineTaps(), true);
    for (auto _ : state)
        cv::sepFilter2D(b.inMat, b.outMat, CV_32F, k, k, cv::Point(-1, -1), 0.0, cv::BORDER_REFLECT_101);
    state.counters["threads"] = cv::getNumThreads();
}

void dilation(benchmark::State& state)
{
    Buffers& b = buffers();
    GrayscaleDilationFilter f;
    f.setStructuringElement(true, 5.0f);
    f.setThreadLimit(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(f.apply(*b.in, *b.out, b.in->area));
}

void openCVDilation(benchmark::State& state)
{
    Buffers& b = buffers();
    cv::setNumThreads(int(state.range(0)));
    GrayscaleDilationFilter f;
    f.setStructuringElement(true, 5.0f);
    cv::Mat element(5, 5, CV_8U);
    for (int i = 0; i < 25; ++i)
        element.data[i] = f.kernelValues[size_t(i)] != 0.0f ? 1 : 0;
    for (auto _ : state)
        cv::dilate(b.inMat, b.outMat, element, cv::Point(-1, -1), 1, cv::BORDER_REFLECT_101);
    state.counters["threads"] = cv::getNumThreads();
}

}  // namespace

void measured(benchmark::internal::Benchmark* b)
{
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime()->MinWarmUpTime(0.3);
}

BENCHMARK(gaussian)->ArgsProduct({{2, 10, 50}, {kThreads, 1}})->Apply(measured);
BENCHMARK(openCVGaussian)->ArgsProduct({{2, 10, 50}, {kThreads, 1}})->Apply(measured);
BENCHMARK(separable)->Arg(kThreads)->Arg(1)->Apply(measured);
BENCHMARK(openCVSeparable)->Arg(kThreads)->Arg(1)->Apply(measured);
BENCHMARK(dilation)->Arg(kThreads)->Arg(1)->Apply(measured);
BENCHMARK(openCVDilation)->Arg(kThreads)->Arg(1)->Apply(measured);

BENCHMARK_MAIN();
