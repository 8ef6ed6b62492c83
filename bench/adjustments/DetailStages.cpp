// The temperature, tint and detail stage (white balance, noise reduction of
// type 2, sharpening 40) on 8 threads: a 2048 x 1365 full-resolution preview
// and a 6000 x 4000 final render, each with the peak resident memory of the
// process during the run (VmHWM after a reset, input included). Beside them,
// as the yardstick, OpenCV's separable Gaussian over the same buffer with
// the radius and sigma of the run's sharpening kernel.

#include <benchmark/benchmark.h>

#include "PeakMemory.h"
#include "WholeImageStageRun.h"

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "DetailPanelSharpenTask.h"
#include "DummyAbortTester.h"
#include "DummyProgressUpdateSink.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "RenderParameters.h"
#include "TempTintDetailStage.h"

#include <opencv2/imgproc.hpp>

#include <QThreadPool>

#include <cmath>
#include <fstream>
#include <string>

namespace {

// Times the temperature, tint and detail stage against an OpenCV Gaussian blur on identical input,
// so the two throughputs can be read side by side. Each registered benchmark passes one of two
// shared synthetic images to a runner, which prepares its objects, resets the peak-memory mark,
// loops and then publishes the counters. The images are built before that reset and outside the
// timed loop. One set of edit values feeds both runners: the stage renders with it, and the blur
// takes its radius and sigma from it.
constexpr int kThreads = 8;

// A photograph-like gamma-1.8 ProPhoto field with fine texture.
BFImageBufferPtr MakeSource(int width, int height)
{
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(1003);
    auto buffer = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, width, height), 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
        {
            float const u = float(x) / float(width);
            float const v = float(y) / float(height);
            // Stays within 0.45 ± 0.3, that is 0.15 to 0.75. After the channel factors and the
            // grain, samples lie between about 0.09 and 0.84, so none reaches 0 or 1.
            float const base = 0.45f + 0.3f * std::sin(9.0f * u + 4.0f * v) * std::cos(5.0f * v);
            // Hashes the coordinates instead of drawing random numbers, so every run gets the same
            // texture. The products exceed 32 bits at larger coordinates; unsigned arithmetic
            // wraps, which is well defined.
            uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u;
            h ^= h >> 13;
            // The low eight bits give -0.015 to +0.015, added equally to the three channels.
            float const grain = 0.03f * (float(h & 255u) / 255.0f - 0.5f);
            float* p = TypedSample<float>(*buffer, x, y, 0);
            p[0] = base * (0.9f + 0.2f * u) + grain;
            p[1] = base * (0.8f + 0.1f * v) + grain;
            p[2] = base * (0.7f + 0.3f * u * v) + grain;
        }
    return buffer;
}

BFImageBufferPtr const& Preview()
{
    // Built on the first call and kept until the process ends, so repeated calls of a benchmark
    // function reuse it.
    static BFImageBufferPtr const image = MakeSource(2048, 1365);
    return image;
}

BFImageBufferPtr const& Final()
{
    static BFImageBufferPtr const image = MakeSource(6000, 4000);
    return image;
}

struct Edit
{
    Edit()
    {
        // Runs for every Edit constructed, so registration has to tolerate being repeated.
        registerEditParameters();
        set("BScn", true);
        set("CFte", 10.0);
        set("CFti", 5.0);
        set("CFnr", true);
        set("CFtp", 2);
        set("CFds", 30);
        set("CFdc", 40);
        set("CFsh", true);
        set("CFdg", 40);
        set("CFdr", 1.0);
        set("CFda", 25);
    }
    // The array reference admits only four-character literals plus their terminating zero; another
    // length does not compile.
    void set(char const (&key)[5], QVariant const& value) { params.setValue(fourCharCode(key), value); }
    MediaParams params;
};

void RunStage(benchmark::State& state, BFImageBufferPtr const& input, int kind)
{
    QThreadPool::globalInstance()->setMaxThreadCount(kThreads);
    Edit edit;
    DummyAbortTester abort;
    TempTintDetailStage stage(nullptr, 0, false);
    ActiveItemRenderCacheInterface cache;
    resetPeakMemory();
    for (auto _ : state)
    {
        // Made anew for each iteration because the result is read from its currentOutput; the
        // stage and cache carry over. Its construction is part of the measured time.
        RenderParameters p = WholeImageStageRun(&edit.params, &abort, input, kind, kThreads);
        BFResult const r = stage.Process(p, std::make_shared<DummyProgressUpdateSink>(), cache);
        if (r.code != 0 || !p.currentOutput)
        {
            // SkipWithError only marks the run as failed; the break is what leaves the loop.
            state.SkipWithError("temperature, tint and detail stage failed");
            break;
        }
        benchmark::DoNotOptimize(p.currentOutput->data);
    }
    // The library multiplies this by the iterations and divides by the time: 2048 x 1365 is 2.796
    // megapixels, so 100 ms per iteration reports about 28.
    state.counters["MPix/s"] = benchmark::Counter(double(input->Width()) * input->Height() * 1e-6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peakMB"] = peakMemoryMB();
}

void SharpenKernelOf(BFImageBuffer const& input, int& radius, float& sigma)
{
    Edit edit;
    DetailSharpenSettings const settings = DetailSharpenSettings::Read(edit.params);
    SharpenKernelFor(settings, std::max(input.Width(), input.Height()), 1.0, radius, sigma);
    radius = std::clamp(radius, 1, 10);
    // The lower bound matters: given a sigma of zero or less, OpenCV would derive its own from the
    // kernel size.
    sigma = std::clamp(sigma, 0.1f, 5.0f);
}

void RunOpenCv(benchmark::State& state, BFImageBufferPtr const& input)
{
    cv::setNumThreads(kThreads);
    // Wraps the input's pixels without copying, so the buffer must outlive this Mat.
    cv::Mat const source(input->Height(), input->Width(), CV_32FC3, input->data, size_t(input->rowStride));
    cv::Mat blurred(input->Height(), input->Width(), CV_32FC3);
    int radius = 1;
    float sigma = 1.0f;
    SharpenKernelOf(*input, radius, sigma);
    resetPeakMemory();
    for (auto _ : state)
    {
        // Radius 3, for example, gives a 7 x 7 kernel; the size must be odd. The destination
        // already has the right size and type, so no iteration reallocates it.
        cv::GaussianBlur(source, blurred, cv::Size(2 * radius + 1, 2 * radius + 1), sigma, sigma);
        benchmark::DoNotOptimize(blurred.data);
    }
    state.counters["MPix/s"] = benchmark::Counter(double(input->Width()) * input->Height() * 1e-6,
                                                  benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peakMB"] = peakMemoryMB();
    state.counters["radius"] = radius;
    state.counters["sigma"] = sigma;
}

void BM_TempTintDetailPreview(benchmark::State& state)
{
    RunStage(state, Preview(), 1);
}
// Wall time is used because the main thread's processor time would miss work done on pool threads.
BENCHMARK(BM_TempTintDetailPreview)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

void BM_OpenCvGaussianPreview(benchmark::State& state)
{
    RunOpenCv(state, Preview());
}
BENCHMARK(BM_OpenCvGaussianPreview)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TempTintDetailFinal(benchmark::State& state)
{
    RunStage(state, Final(), 0);
}
BENCHMARK(BM_TempTintDetailFinal)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_OpenCvGaussianFinal(benchmark::State& state)
{
    RunOpenCv(state, Final());
}
BENCHMARK(BM_OpenCvGaussianFinal)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
