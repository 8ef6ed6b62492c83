// Segmentation of a 2048 x 1365 preview with one polygon mark: a textured
// blob on a gradient, the polygon drawn near its outline with a 50-pixel
// border band between the include side and the rest. On the processor with
// 8 threads, with an edge band of 10, and on the first OpenCL device (PoCL's
// threads here), each with the peak memory of the run; beside OpenCV's
// marker-based watershed of the same image with the same marks, on 8 threads.
// LV_BENCH_THREADS sets the processor runs' thread count. The CPU column is
// the whole process's.

#include <benchmark/benchmark.h>

#include "BFImageBuffer.h"
#include "GPDevice.h"
#include "GPEngine.h"
#include "MaskSegmentation.h"
#include "PeakMemory.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <cstdlib>
#include <vector>

namespace
{

// Times segmentation of a synthetic picture whose pixels and marks come from formulas, so every
// run works on identical input. preview and paintedMarks build their buffers on the first call and
// keep them for the process; segmentOnce copies the marks for each pass with the clock paused, and
// watershedOpenCV converts both buffers to OpenCV's types before its loop. The peak memory
// reported is that of the last pass. main has to set kThreads before the benchmarks run, because
// segmentOnce reads it in each pass.
static int kThreads = 8;
constexpr int kWide = 2048;
constexpr int kHigh = 1365;
constexpr float kCx = 1024.0f;
constexpr float kCy = 680.0f;
constexpr float kPi = 3.14159265f;

float hashNoise(int x, int y, int c)
{
    // Unsigned arithmetic wraps by definition, so the same x, y and c give the same noise on every
    // machine and in any order of calls.
    uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(c + 1) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // The low ten bits give 0 to 1023, mapped onto -1 to 1: 0 becomes -1 and 1023 becomes 1023 /
    // 511.5 - 1 = 1.
    return float(h & 1023u) / 511.5f - 1.0f;
}

float blobRadius(float angle)
{
    // A five-lobed outline with a radius between 350 and 490 pixels; round the centre (1024, 680)
    // it stays clear of the picture's edges.
    return 420.0f + 70.0f * std::sin(5.0f * angle);
}

bool inBlob(int x, int y)
{
    float const dx = float(x) - kCx, dy = float(y) - kCy;
    // atan2 jumps from pi to -pi on the left side, but sin(5 * angle) repeats every full turn, so
    // the outline has no seam there.
    return std::hypot(dx, dy) < blobRadius(std::atan2(dy, dx));
}

BFImageBufferPtr const& preview()
{
    static BFImageBufferPtr const image = [] {
        auto b = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false),
                                                 IntRect(0, 0, kWide, kHigh), 4);
        for (int y = 0; y < kHigh; ++y)
            for (int x = 0; x < kWide; ++x)
            {
                float* p = TypedSample<float>(*b, x, y, 0);
                bool const subject = inBlob(x, y);
                float const t = 0.05f * std::sin(0.05f * float(x)) * std::cos(0.07f * float(y));
                // With texture and noise, red is at least 0.68 in the blob and at most 0.47 around
                // it, so the two sides differ clearly. All channels stay within 0 to 1.
                float const base[3] = {subject ? 0.75f + t : 0.15f + 0.3f * float(x) / kWide,
                                       subject ? 0.35f : 0.45f + t,
                                       subject ? 0.2f : 0.55f + 0.2f * float(y) / kHigh};
                for (int c = 0; c < 3; ++c)
                    p[c] = base[c] + 0.02f * hashNoise(x, y, c);
            }
        return b;
    }();
    return image;
}

// The polygon mark: 40 vertices near the blob's outline, jittered by up to
// 12 pixels; inside it subject, within 25 pixels of its outline the band.
BFImageBufferPtr const& paintedMarks()
{
    static BFImageBufferPtr const labels = [] {
        std::vector<float> px, py;
        for (int k = 0; k < 40; ++k)
        {
            float const a = 2.0f * kPi * float(k) / 40.0f;
            // The jitter is hashNoise of the vertex number, so the polygon is the same in each
            // run; vertex 0 lies between 408 and 432 pixels from the centre.
            float const r = blobRadius(a) + 12.0f * hashNoise(k, 7, 0);
            px.push_back(kCx + r * std::cos(a));
            py.push_back(kCy + r * std::sin(a));
        }
        auto b = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false),
                                                 IntRect(0, 0, kWide, kHigh), 2);
        // The rows are shared among threads without locks: each pixel is written by one thread,
        // and the vertices are only read.
        size_t const n = px.size();
#pragma omp parallel for schedule(static)
        for (int y = 0; y < kHigh; ++y)
            for (int x = 0; x < kWide; ++x)
            {
                bool inside = false;
                float nearest = 1e30f;
                // j trails i by one vertex and starts at the last, so the closing edge from vertex
                // 39 to vertex 0 is tested too.
                for (size_t i = 0, j = n - 1; i < n; j = i++)
                {
                    // An edge counts only when exactly one end lies below the row, so a vertex on
                    // the row is not counted twice. A horizontal edge fails this test, which keeps
                    // the division by py[j] - py[i] from meeting zero.
                    if ((py[i] > float(y)) != (py[j] > float(y)) &&
                        float(x) < (px[j] - px[i]) * (float(y) - py[i]) / (py[j] - py[i]) + px[i])
                        inside = !inside;
                    float const ex = px[j] - px[i], ey = py[j] - py[i];
                    // t is the position of the nearest point along the edge, 0 at vertex i and 1
                    // at vertex j; the clamp makes it the distance to the edge itself, not to its
                    // endless line.
                    float const t = std::clamp(((float(x) - px[i]) * ex + (float(y) - py[i]) * ey) /
                                                   (ex * ex + ey * ey), 0.0f, 1.0f);
                    // The band is decided before the side: a pixel 10 from the outline gets 4
                    // whether inside or not, while one 30 away gets 3 inside and 1 outside.
                    nearest = std::min(nearest, std::hypot(float(x) - px[i] - t * ex, float(y) - py[i] - t * ey));
                }
                *TypedSample<uint16_t>(*b, x, y, 0) = nearest < 25.0f ? 4 : inside ? 3 : 1;
            }
        return b;
    }();
    return labels;
}

BFImageBufferPtr copyOf(BFImageBufferPtr const& labels)
{
    MaskSegmentation copier;
    IntRect all;
    return copier.duplicate(labels, false, all, 0.0f);
}

void segmentOnce(benchmark::State& state, bool device, int band)
{
    std::shared_ptr<GPDevice> gpu;
    if (device)
    {
        QList<std::shared_ptr<GPDevice>> const devices = GPEngine::instance()->allDevices();
        if (devices.isEmpty())
        {
            state.SkipWithError("no OpenCL device");
            return;
        }
        gpu = devices.first();
        // The kernels are built once per process, before the measured runs.
        MaskSegmentation warm;
        warm.prepareKernels();
    }
    // Both buffers are built here, before the loop; otherwise the first pass would include the
    // making of the picture in its time.
    preview();
    paintedMarks();
    double peak = 0;
    int iterations = 0;
    int status = 0;
    bool retried = false;
    for (auto _ : state)
    {
        state.PauseTiming();
        BFImageBufferPtr labels = copyOf(paintedMarks());
        auto mask = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelGray, 1, false),
                                                    IntRect(0, 0, kWide, kHigh), 2);
        // Reset after the labels and the mask exist, so the peak is what the process already holds
        // plus what the segmentation adds.
        resetPeakMemory();
        state.ResumeTiming();
        // Made anew in each pass with the clock running, so its set-up and its destruction are
        // part of the time.
        MaskSegmentation seg;
        seg.setThreadCount(kThreads);
        seg.beta = 0.01f;
        seg.useLABWeighting = true;
        seg.maxIterations = 10000;
        seg.set_edge_band(band);
        seg.device = gpu;
        if (!seg.segmentRegion(preview(), labels, mask, nullptr, device))
            state.SkipWithError("the segmentation failed");
        // Copied out because seg ends with the pass, while the label is written after the loop.
        iterations = seg.iterationCount;
        status = seg.Status();
        retried = seg.processorRetry;
        peak = peakMemoryMB();
    }
    state.counters["peak_MB"] = peak;
    // Status 0 after 120 iterations reads "120 iterations"; status 3 with a retry reads "code 3,
    // 120 iterations, on the processor".
    state.SetLabel((status ? "code " + std::to_string(status) + ", " : std::string()) + std::to_string(iterations) + " iterations" + (retried ? ", on the processor" : ""));
}

void segmentation(benchmark::State& state)
{
    segmentOnce(state, false, 0);
}

void segmentationEdgeBand(benchmark::State& state)
{
    segmentOnce(state, false, 10);
}

void segmentationDevice(benchmark::State& state)
{
    segmentOnce(state, true, 0);
}

void watershedOpenCV(benchmark::State& state)
{
    // Fixed, not taken from kThreads, so LV_BENCH_THREADS leaves this run unchanged.
    cv::setNumThreads(8);
    cv::Mat rgb(kHigh, kWide, CV_8UC3);
    for (int y = 0; y < kHigh; ++y)
        for (int x = 0; x < kWide; ++x)
        {
            float const* p = TypedSample<float>(*preview(), x, y, 0);
            // cv::watershed takes 8-bit colour only; saturate_cast rounds, so 0.75 * 255 = 191.25
            // becomes 191.
            for (int c = 0; c < 3; ++c)
                rgb.at<cv::Vec3b>(y, x)[c] = cv::saturate_cast<uchar>(p[c] * 255.0f);
        }
    cv::Mat seeds(kHigh, kWide, CV_32S);
    for (int y = 0; y < kHigh; ++y)
        for (int x = 0; x < kWide; ++x)
        {
            uint16_t const v = *TypedSample<uint16_t>(*paintedMarks(), x, y, 0);
            // Zero means undecided to cv::watershed, so the border band (4) becomes 0 and is left
            // for it to fill, with inside as 2 and outside as 1.
            seeds.at<int>(y, x) = v == 3 ? 2 : v == 1 ? 1 : 0;
        }
    double peak = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        // cv::watershed writes its result into the markers, so without a new clone the second pass
        // would start from a solved picture.
        cv::Mat markers = seeds.clone();
        resetPeakMemory();
        state.ResumeTiming();
        cv::watershed(rgb, markers);
        peak = peakMemoryMB();
    }
    state.counters["peak_MB"] = peak;
}

}  // namespace

// Wall time is the figure to compare, since the work is spread over several threads.
BENCHMARK(segmentation)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(segmentationEdgeBand)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(segmentationDevice)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(watershedOpenCV)->Unit(benchmark::kMillisecond)->Iterations(5)->MeasureProcessCPUTime()->UseRealTime();
int main(int argc, char** argv)
{
    // Text that is no number, zero and negative values all end as 1 thread; without the variable
    // the 8 stays.
    if (char const* threads = std::getenv("LV_BENCH_THREADS"))
        kThreads = std::max(1, std::atoi(threads));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
