// Adaptive Lanczos reduction of a 24-megapixel 16-bit RGB image to 2048 pixels
// wide, on one thread and tiled over eight, beside OpenCV's Lanczos and area
// resizing of the same pixels in the same run.

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <chrono>
#include <cmath>
#include <random>
#include <thread>
#include <vector>

#include "BFImageUtilsScaling.h"
#include "Image.h"
#include "PixelOrganization.h"

namespace
{

// The benchmarks share one source image, built by the first call of Source(), and differ in the
// code that shrinks it. About 2.93 source pixels go into one destination pixel in each direction.
constexpr int kSourceWidth = 6000;
constexpr int kSourceHeight = 4000;
constexpr int kDestinationWidth = 2048;
// Multiplied before dividing: 8,192,000 / 6000 = 1365.33, cut to 1365. Taking kSourceHeight /
// kSourceWidth first would give 0 in integers.
constexpr int kDestinationHeight = kSourceHeight * kDestinationWidth / kSourceWidth;  // 1365
constexpr int kThreads = 8;

IntRect const kSourceRect(0, 0, kSourceWidth, kSourceHeight);
IntRect const kDestinationRect(0, 0, kDestinationWidth, kDestinationHeight);

// Photograph-like content: smooth shading with fine noise, 0 .. 32768.
Image<unsigned short> const& Source()
{
    static Image<unsigned short> const image = [] {
        Image<unsigned short> img(PixelOrganization(ColorModelRGB, 3, false), kSourceRect);
        std::mt19937 random(1);
        std::uniform_int_distribution<int> noise(-600, 600);
        for (int y = 0; y < kSourceHeight; ++y)
        {
            unsigned short* p = img.PixelAt(0, y);
            for (int x = 0; x < kSourceWidth; ++x)
                for (int c = 0; c < 3; ++c)
                {
                    // The shading runs from 4384 to 28384 and the noise adds at most 600 either
                    // way, so the clamp only matters if these numbers change. Adding c shifts the
                    // waves, so the three channels differ.
                    double const v = 16384.0 + 12000.0 * std::sin(0.004 * x + c) * std::cos(0.003 * y - c);
                    *p++ = static_cast<unsigned short>(std::min(32768.0, std::max(0.0, v + noise(random))));
                }
        }
        return img;
    }();
    return image;
}

// A header over the static image's own memory, nothing copied: both libraries read the same
// pixels, and the result stays valid because that image lives until the process ends.
cv::Mat SourceMat()
{
    Image<unsigned short> const& src = Source();
    return cv::Mat(kSourceHeight, kSourceWidth, CV_16UC3, src.Values(0), static_cast<size_t>(src.rowStride));
}

void ScaleWhole(Image<unsigned short>& destination)
{
    BFImageUtils::ScaleImage(destination, Source(), kSourceRect, kDestinationRect, BFImageUtils::LanczosAdapt);
}

// Eight strips, each scaled from the input area it needs, on its own thread.
void ScaleTiled(Image<unsigned short>& destination)
{
    std::vector<IntRect> const strips = kDestinationRect.DivideIntoHorizontalStrips(kThreads);
    std::vector<std::thread> workers;
    for (IntRect const& strip : strips)
        workers.emplace_back([&destination, strip] {
            // Asks which part of the source this strip needs. The whole source and destination
            // rectangles go along in both calls, so a strip is scaled by the same mapping as the
            // full image.
            IntRect input;
            BFImageUtils::ScaleImageInputAreaDesired(strip, kSourceRect, kDestinationRect, BFImageUtils::LanczosAdapt,
                                                     input);
            Image<unsigned short> const source(BFImageBuffer(Source(), input));
            // Nothing copies the tile back afterwards: the result reaches the destination through
            // this buffer made on it. The strips must not overlap, as the threads write without a
            // lock.
            Image<unsigned short> tile(BFImageBuffer(destination, strip));
            BFImageUtils::ScaleImage(tile, source, kSourceRect, kDestinationRect, BFImageUtils::LanczosAdapt);
        });
    // The workers hold a reference to destination, so all must end before the function returns;
    // destroying a thread that was not joined would also end the program.
    for (std::thread& w : workers)
        w.join();
}

double Milliseconds(std::chrono::steady_clock::duration d)
{
    // Counted in double, so fractions of a millisecond are kept.
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_LanczosAdapt(benchmark::State& state)
{
    // Asking for the source's organization also builds the source here, before the timed loop.
    Image<unsigned short> destination(Source().organization, kDestinationRect);
    for (auto _ : state)
    {
        ScaleWhole(destination);
        benchmark::DoNotOptimize(destination.Values(0));
    }
}

void BM_LanczosAdaptTiled8(benchmark::State& state)
{
    Image<unsigned short> destination(Source().organization, kDestinationRect);
    for (auto _ : state)
    {
        ScaleTiled(destination);
        benchmark::DoNotOptimize(destination.Values(0));
    }
}

// The other methods of the dispatcher on the same data, one thread.
void BM_ScaleImageMethod(benchmark::State& state)
{
    Image<unsigned short> destination(Source().organization, kDestinationRect);
    auto const method = static_cast<BFImageUtils::Interpolation>(state.range(0));
    for (auto _ : state)
    {
        BFImageUtils::ScaleImage(destination, Source(), kSourceRect, kDestinationRect, method);
        benchmark::DoNotOptimize(destination.Values(0));
    }
}

void BM_OpenCV(benchmark::State& state)
{
    // The setting holds for the whole process and outlasts this benchmark, so each benchmark that
    // times OpenCV sets it for itself.
    cv::setNumThreads(static_cast<int>(state.range(1)));
    cv::Mat const src = SourceMat();
    // Empty at first: the first resize allocates it and later ones reuse it, as size and type stay
    // the same.
    cv::Mat dst;
    for (auto _ : state)
    {
        cv::resize(src, dst, cv::Size(kDestinationWidth, kDestinationHeight), 0, 0, static_cast<int>(state.range(0)));
        benchmark::DoNotOptimize(dst.data);
    }
}

// Both sides timed in every iteration; ratio is ours / OpenCV's (below 1: faster).
void BM_RatioToOpenCV(benchmark::State& state)
{
    bool const tiled = state.range(1) != 0;
    cv::setNumThreads(tiled ? kThreads : 1);
    cv::Mat const src = SourceMat();
    cv::Mat dst;
    Image<unsigned short> destination(Source().organization, kDestinationRect);
    // Sums over all iterations, started afresh each time the library calls this function with a
    // new iteration count.
    double ours = 0.0, theirs = 0.0;
    for (auto _ : state)
    {
        auto const t0 = std::chrono::steady_clock::now();
        if (tiled)
            ScaleTiled(destination);
        else
            ScaleWhole(destination);
        // One reading ends our time and starts OpenCV's, so no gap falls between the two.
        auto const t1 = std::chrono::steady_clock::now();
        cv::resize(src, dst, cv::Size(kDestinationWidth, kDestinationHeight), 0, 0, static_cast<int>(state.range(0)));
        auto const t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(dst.data);
        benchmark::DoNotOptimize(destination.Values(0));
        ours += Milliseconds(t1 - t0);
        theirs += Milliseconds(t2 - t1);
    }
    double const n = static_cast<double>(state.iterations());
    state.counters["ours_ms"] = ours / n;
    state.counters["opencv_ms"] = theirs / n;
    // Totals divided by totals: 30 ms against 40 ms gives 0.75. The benchmark's own time column
    // covers both sides together.
    state.counters["ratio"] = ours / theirs;
}

}  // namespace

// Wall time, since the processor time of the calling thread would miss the work done on worker
// threads.
BENCHMARK(BM_LanczosAdapt)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LanczosAdaptTiled8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ScaleImageMethod)
    ->ArgName("method")
    ->Arg(BFImageUtils::NearestNeighbor)
    ->Arg(BFImageUtils::Bilinear)
    ->Arg(BFImageUtils::Bicubic)
    ->Arg(BFImageUtils::Lanczos)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Arguments: OpenCV interpolation, OpenCV threads.
BENCHMARK(BM_OpenCV)
    ->ArgNames({"interp", "threads"})
    ->Args({cv::INTER_LANCZOS4, 1})
    ->Args({cv::INTER_AREA, 1})
    ->Args({cv::INTER_LANCZOS4, kThreads})
    ->Args({cv::INTER_AREA, kThreads})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
// Arguments: OpenCV interpolation, tiled over eight threads (OpenCV with eight too).
BENCHMARK(BM_RatioToOpenCV)
    ->ArgNames({"interp", "tiled"})
    ->Args({cv::INTER_LANCZOS4, 0})
    ->Args({cv::INTER_AREA, 0})
    ->Args({cv::INTER_LANCZOS4, 1})
    ->Args({cv::INTER_AREA, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK_MAIN();
