// The image analysis algorithms, each beside an OpenCV yardstick over the
// same buffer in the same run: the statistics of a 2048 x 1365 preview
// (against one mean and deviation pass), largest-region labelling of a 24 MP
// mask with about 10^4 regions, on the processor and on a compute device
// (against OpenCV's 8-connected labelling with statistics), the 5 x 5 bilateral filter of a 24 MP float plane and the
// gradient-pyramid denoise of a 24 MP YUV image in 1024-pixel tiles with the
// detail step's 20-pixel margin (both against OpenCV's 5 x 5 bilateral
// filter), and the 5 x 5 disc bilateral on the five levels of a Laplacian
// pyramid of the 24 MP plane (against the same OpenCV bilateral, which filters
// the full-size level alone), each on one thread.

#include <benchmark/benchmark.h>

#include "BFImageBuffer.h"
#include "BilateralFilter2D.h"
#include "ComputeBasicStatisticsStage.h"
#include "ComputeGlobalStatistics.h"
#include "ConnectedComponents.h"
#include "DoDenoise.h"
#include "DummyAbortTester.h"
#include "DummyProgressUpdateSink.h"
#include "GPDevice.h"
#include "GPEngine.h"
#include "GlobalStatistics.h"
#include "LaplacianBilateralFilter.h"

#include <opencv2/imgproc.hpp>

#include <QLoggingCategory>

#include <cmath>
#include <random>

namespace
{

// 6000 x 4000 is 24 million pixels: a float plane of this size takes 96 MB, a three-channel float
// image 288 MB.
constexpr int kWide = 6000;
constexpr int kHigh = 4000;

// A slow sine wave with hashed grain on top, a pure function of position and channel, so pictures
// built separately with the same size and channels are identical. Values stay between 0.135 and
// 0.765: 0.45 plus or minus 0.3 for the wave and 0.015 for the grain.
float texture(int x, int y, int c)
{
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(c) * 83492791u;
    // The low byte of the products depends only on the low bytes of x, y and c, so without this
    // fold of higher bits the grain would repeat every 256 pixels.
    h ^= h >> 13;
    float const base = 0.45f + 0.3f * std::sin(0.004f * float(x) + 0.003f * float(y + 50 * c));
    return base + 0.03f * (float(h & 255u) / 255.0f - 0.5f);
}

// Builds a float raster, 4 bytes a sample, with the channels of a pixel side by side; view()
// relies on that layout.
BFImageBufferPtr makeImage(int w, int h, int channels)
{
    auto b = std::make_shared<BFImageBuffer>(
        PixelOrganization(channels == 1 ? ColorModelGray : ColorModelRGB, channels, false), IntRect(0, 0, w, h), 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c)
                TypedSample<float>(*b, x, y, 0)[c] = texture(x, y, c);
    return b;
}

// Wraps the samples without copying them. The matrix does not own the memory, so the buffer must
// outlive it, and type must match the buffer's sample size and channel count. OpenCV takes the row
// step in bytes.
cv::Mat view(BFImageBuffer const& b, int type)
{
    return cv::Mat(b.Height(), b.Width(), type, b.data, size_t(b.rowStride));
}

void statistics(benchmark::State& state)
{
    // Static because the library may call this function several times while it settles on an
    // iteration count; the picture is then built only once, ahead of the timed loop.
    static BFImageBufferPtr const preview = makeImage(2048, 1365, 3);
    int const step = statisticsSamplingStep(2048, 1365);
    GlobalStatistics record;
    for (auto _ : state)
        benchmark::DoNotOptimize(computeGlobalStatistics(*preview, record, step, 2));
    // The label shows the step because the OpenCV pass below reads all the pixels, so the two
    // times cover different amounts of sampling when the step is above 1.
    state.SetLabel("step " + std::to_string(step));
}

void statisticsOpenCV(benchmark::State& state)
{
    // This setting holds for the whole process, not just this function, so each OpenCV yardstick
    // sets it for itself and does not depend on which benchmarks ran before.
    cv::setNumThreads(1);
    static BFImageBufferPtr const preview = makeImage(2048, 1365, 3);
    cv::Mat const m = view(*preview, CV_32FC3);
    for (auto _ : state)
    {
        cv::Scalar mean, deviation;
        cv::meanStdDev(m, mean, deviation);
        benchmark::DoNotOptimize(mean);
    }
}

// A 24 MP mask of 100 x 100 cells, each a blob or not: about 10^4 regions.
BFImageBufferPtr const& mask()
{
    static BFImageBufferPtr const m = [] {
        auto b = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false),
                                                 IntRect(0, 0, kWide, kHigh), 2);
        // A fixed seed gives the same radii in each run, so region counts and times can be
        // compared between runs.
        std::mt19937 random(5);
        std::uniform_int_distribution<int> radius(5, 28);
        // The background is 1 and the discs are 3. labellingOpenCV() separates them with a
        // threshold of 2, so these values and that threshold must change together.
        for (int y = 0; y < kHigh; ++y)
            for (int x = 0; x < kWide; ++x)
                *TypedSample<uint16_t>(*b, x, y, 0) = 1;
        // Cells are 60 pixels wide and high: 6000 / 60 = 100 columns and 4000 / 60 = 66 rows, so
        // 6600 discs. The last 40 rows of the mask stay background.
        for (int cy = 0; cy < kHigh / 60; ++cy)
            for (int cx = 0; cx < kWide / 60; ++cx)
            {
                // With a radius of at most 28 around the cell's centre at 30, a disc covers
                // offsets 2 to 58. Neighbouring discs therefore keep at least three background
                // pixels between them and never merge, even when diagonal pixels count as
                // connected, and no write leaves the raster.
                int const r = radius(random);
                for (int y = -r; y <= r; ++y)
                    for (int x = -r; x <= r; ++x)
                        if (x * x + y * y <= r * r)
                            *TypedSample<uint16_t>(*b, cx * 60 + 30 + x, cy * 60 + 30 + y, 0) = 3;
            }
        return b;
    }();
    return m;
}

void labelling(benchmark::State& state)
{
    // Keeps debug messages, and the time to print them, out of the figures. The rule stays in
    // force for the rest of the process.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    auto work = std::make_shared<BFImageBuffer>(mask()->organization, mask()->area, 2);
    for (auto _ : state)
    {
        state.PauseTiming();
        // Each iteration starts from a fresh mask, whatever the previous run left in the buffer;
        // the copy is made with the clock stopped.
        work->CopyFrom(work->area, *mask());
        state.ResumeTiming();
        ConnectedComponents cc;
        cc.setThreadLimit(1);
        benchmark::DoNotOptimize(cc.run(work));
        state.SetLabel(std::to_string(cc.componentCount) + " regions");
    }
}

// The same mask labelled on the first OpenCL device (PoCL's threads here: it
// takes the machine's cores, unlike the one-thread figures beside it).
void labellingDevice(benchmark::State& state)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    QList<std::shared_ptr<GPDevice>> const devices = GPEngine::instance()->allDevices();
    if (devices.isEmpty())
    {
        state.SkipWithError("no OpenCL device");
        return;
    }
    std::shared_ptr<GPDevice> const device = devices.first();
    GPImagePtr const image = device->createImageFor(1, mask(), 3);
    for (auto _ : state)
    {
        state.PauseTiming();
        // The upload is repeated before each run for the same reason as the copy in labelling(),
        // and is likewise not timed.
        device->writeImage(image, mask());
        state.ResumeTiming();
        ConnectedComponents cc;
        bool const ok = cc.run(nullptr, image, device);
        benchmark::DoNotOptimize(ok);
        // The suffix tells when the labelling was not done on the device, in which case the time
        // must not be read as a device figure.
        state.SetLabel(std::to_string(cc.componentCount) + " regions, " + std::to_string(cc.devicePasses) +
                       " passes" + (cc.labelledOnDevice ? "" : ", on the processor"));
    }
}

void labellingOpenCV(benchmark::State& state)
{
    cv::setNumThreads(1);
    cv::Mat binary;
    // OpenCV's labelling takes an 8-bit single-channel image, so the 16-bit mask is narrowed and
    // turned into 0 and 255 before the timing starts.
    view(*mask(), CV_16UC1).convertTo(binary, CV_8U);
    cv::threshold(binary, binary, 2, 255, cv::THRESH_BINARY);
    cv::Mat labels, stats, centroids;
    // The returned count includes the background as label 0, so it is one more than the number of
    // discs.
    for (auto _ : state)
        benchmark::DoNotOptimize(cv::connectedComponentsWithStats(binary, labels, stats, centroids, 8, CV_32S));
}

// The plane shared by the three single-channel filter benchmarks. It is built on the first call,
// which each of them makes before its timed loop.
BFImageBufferPtr const& plane()
{
    static BFImageBufferPtr const p = makeImage(kWide, kHigh, 1);
    return p;
}

void bilateral(benchmark::State& state)
{
    auto out = std::make_shared<BFImageBuffer>(plane()->organization, plane()->area, 4);
    for (auto _ : state)
    {
        // The filter is made anew in each iteration, so its set-up counts in the time.
        BilateralFilter2D f;
        f.computeMode = 0;
        f.setThreadLimit(1);
        f.setBlurSigma(false, 1.0f);
        // Within a 5 x 5 window a pixel differs from the centre by at most about 0.034: 0.03 from
        // the grain and 0.004 from the wave. That is below these thresholds.
        f.setThresholds(0.05f, 0.05f, 0.05f);
        f.setImages(plane(), out, IntRect());
        benchmark::DoNotOptimize(f.filter());
    }
}

void bilateralOpenCV(benchmark::State& state)
{
    cv::setNumThreads(1);
    cv::Mat const in = view(*plane(), CV_32FC1);
    cv::Mat out;
    // The positive diameter of 5 fixes the window; the space sigma of 1.0 only weights the pixels
    // within it. Input and output must be separate, as this filter does not work in place.
    for (auto _ : state)
        cv::bilateralFilter(in, out, 5, 0.1, 1.0);
}

void laplacianBilateral(benchmark::State& state)
{
    auto out = std::make_shared<BFImageBuffer>(plane()->organization, plane()->area, 4);
    for (auto _ : state)
    {
        LaplacianBilateralFilter p;
        // The pyramid has three thread limits of its own and its inner filter a fourth. All must
        // be 1 for the figure to compare with the one-thread OpenCV run.
        p.setThreadLimit(1);
        p.decimationThreadLimit = 1;
        p.interpolationThreadLimit = 1;
        p.setInterpolation(1, 5, 0.5f);
        p.setLevelCount(5);
        // A reference, so the settings reach the filter inside the pyramid rather than a copy.
        BilateralFilter2D& b = p.bilateralFilter;
        b.computeMode = 0;
        b.setThreadLimit(1);
        b.setBlurSigma(true, 1.0f);
        b.setThresholds(0.05f, 0.05f, 0.05f);
        // The order matters and each step runs only if the one before it returned true.
        benchmark::DoNotOptimize(p.setImages(plane(), out, IntRect()) && p.initialize() && p.decompose() &&
                                 p.reconstruct());
    }
}

void denoise(benchmark::State& state)
{
    static BFImageBufferPtr const yuv = makeImage(kWide, kHigh, 3);
    DummyAbortTester never;
    DummyProgressUpdateSink ignored;
    DenoiseParameters p;
    p.lumaAmount = 50;
    p.chromaAmount = 50;
    int const side = 1024;
    for (auto _ : state)
        for (int top = 0; top < kHigh; top += side)
            for (int left = 0; left < kWide; left += side)
            {
                // The tile grows by the margin on each side and is then clipped, so the copy never
                // reads outside the image. An inner tile is 1064 x 1064, the first one 1044 x
                // 1044. With the overlaps, 6200 x 4120 pixels are processed, about 6 % more than
                // the image holds.
                IntRect const working =
                    IntRect(left, top, std::min(left + side, kWide), std::min(top + side, kHigh)).Expanded(20).Intersection(
                        yuv->area);
                // Allocating and filling the tile is part of the time. The result is dropped with
                // the tile and the source stays as it was.
                BFImageBuffer tile(yuv->organization, working, 4);
                tile.CopyFrom(working, *yuv);
                DoDenoise(tile, p, nullptr, ignored, never);
            }
}

void denoiseOpenCV(benchmark::State& state)
{
    cv::setNumThreads(1);
    static BFImageBufferPtr const rgb = makeImage(kWide, kHigh, 3);
    cv::Mat const in = view(*rgb, CV_32FC3);
    cv::Mat out;
    for (auto _ : state)
        cv::bilateralFilter(in, out, 5, 0.1, 1.0);
}

}  // namespace

BENCHMARK(statistics)->Unit(benchmark::kMillisecond);
BENCHMARK(statisticsOpenCV)->Unit(benchmark::kMillisecond);
// The fixed counts here and below stop the library from repeating these long runs to fill its
// minimum time; the two statistics benchmarks leave the count to it.
BENCHMARK(labelling)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(labellingDevice)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(labellingOpenCV)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(bilateral)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(bilateralOpenCV)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(laplacianBilateral)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(denoise)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(denoiseOpenCV)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
