// A 2048 x 1365 full-resolution preview through the basic panel stage
// (engine 3, clarity 30, a typical slider set) on 8 threads, with the peak
// resident memory of the process during the run (VmHWM after a reset), which
// includes the input and output (2 x 33.5 MB). Beside it, as the yardstick,
// OpenCV's separable Gaussian of the clarity radius over the same buffer.

#include <benchmark/benchmark.h>

#include "PeakMemory.h"
#include "WholeImageStageRun.h"

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "BasicPanelClarity.h"
#include "BasicPanelStage.h"
#include "ColorManager.h"
#include "DummyAbortTester.h"
#include "DummyProgressUpdateSink.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "RenderParameters.h"

#include <opencv2/imgproc.hpp>

#include <QThreadPool>

#include <cmath>
#include <fstream>
#include <string>

namespace {

// Three float channels make 2048 x 1365 x 12 = 33,546,240 bytes, the 33.5 MB counted for each of
// input and output.
constexpr int kWidth = 2048;
constexpr int kHeight = 1365;
constexpr int kThreads = 8;

// A photograph-like linear ProPhoto field.
BFImageBufferPtr const& Source()
{
    static BFImageBufferPtr const image = [] {
        PixelOrganization org(ColorModelRGB, 3, false);
        org.SetColorSpace(ColorManager::kLinearProPhotoRGB);
        auto buffer = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, kWidth, kHeight), 4);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
            {
                float const u = float(x) / kWidth;
                float const v = float(y) / kHeight;
                // The base swings slowly between 0.05 and 0.65, while the detail adds up to 0.05
                // either way and repeats about every 7 pixels across and 9 down. The darkest
                // samples can therefore fall slightly below zero.
                float const base = 0.35f + 0.3f * std::sin(9.0f * u + 4.0f * v) * std::cos(5.0f * v);
                float const detail = 0.05f * std::sin(0.9f * float(x)) * std::cos(0.7f * float(y));
                float* p = TypedSample<float>(*buffer, x, y, 0);
                p[0] = base * (0.9f + 0.2f * u) + detail;
                p[1] = base * (0.8f + 0.1f * v) + detail;
                p[2] = base * (0.7f + 0.3f * u * v) + detail;
            }
        return buffer;
    }();
    return image;
}

struct Edit
{
    Edit()
    {
        registerEditParameters();
        set("DPbv", 3);
        set("CFcl", 30);
        set("CFex", 0.3);
        set("CFbc", 15);
        set("CFvb", 20);
        set("BAsa", 10);
        set("CFte", 10.0);
        set("CFti", 5.0);
    }
    // The array reference accepts only four-character literals, five with the closing null; a key
    // of another length does not compile.
    void set(char const (&key)[5], QVariant const& value) { params.setValue(fourCharCode(key), value); }
    MediaParams params;
};

float ClarityRadiusOfTheRun()
{
    // Uses the same settings and area as the stage run, so the Gaussian's sigma follows any change
    // to Edit or to the preview size.
    static Edit edit;
    return ClarityRadius(edit.params, false, IntRect(0, 0, kWidth, kHeight), 1.0f);
}

void BM_BasicPanelStagePreview(benchmark::State& state)
{
    QThreadPool::globalInstance()->setMaxThreadCount(kThreads);
    Edit edit;
    DummyAbortTester abort;
    BasicPanelStage stage(nullptr, 0);
    ActiveItemRenderCacheInterface cache;
    // Fetched before the reset because the first call builds the field; the work of building it
    // then stays out of the peak, though the buffer itself remains resident and counts.
    BFImageBufferPtr const& input = Source();
    resetPeakMemory();
    for (auto _ : state)
    {
        // The parameters are made anew for each iteration, while the stage and the cache last for
        // the whole run.
        RenderParameters p = WholeImageStageRun(&edit.params, &abort, input, 1, kThreads);
        BFResult const r = stage.Process(p, std::make_shared<DummyProgressUpdateSink>(), cache);
        if (r.code != 0)
            state.SkipWithError("basic panel stage failed");
        benchmark::DoNotOptimize(p.currentOutput->data);
    }
    // The counter holds the megapixels of one iteration, about 2.8; the flag multiplies it by the
    // iteration count and divides by the time, so 100 ms an iteration reads as about 28.
    state.counters["MPix/s"] =
        benchmark::Counter(double(kWidth) * kHeight * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peakMB"] = peakMemoryMB();
    state.counters["radius"] = ClarityRadiusOfTheRun();
}
// Work spread over pool threads would not show in the calling thread's CPU time, so wall time is
// used.
BENCHMARK(BM_BasicPanelStagePreview)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenCvGaussianSameRadius(benchmark::State& state)
{
    cv::setNumThreads(kThreads);
    BFImageBufferPtr const& input = Source();
    // Wraps the buffer's memory without copying it, so the buffer must outlive the Mat, which the
    // static in Source() ensures. The row stride is passed because rows may be longer than their
    // pixels.
    cv::Mat const source(kHeight, kWidth, CV_32FC3, input->data, size_t(input->rowStride));
    cv::Mat blurred(kHeight, kWidth, CV_32FC3);
    double const sigma = ClarityRadiusOfTheRun();
    resetPeakMemory();
    for (auto _ : state)
    {
        // With a size of 0 x 0 OpenCV derives the kernel size from sigma. The destination already
        // has the right size and type, so it is reused in every iteration.
        cv::GaussianBlur(source, blurred, cv::Size(0, 0), sigma, sigma);
        benchmark::DoNotOptimize(blurred.data);
    }
    state.counters["MPix/s"] =
        benchmark::Counter(double(kWidth) * kHeight * 1e-6, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peakMB"] = peakMemoryMB();
}
BENCHMARK(BM_OpenCvGaussianSameRadius)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
BENCHMARK_MAIN();
