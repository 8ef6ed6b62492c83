// The camera denoise's hot-pixel repair and gradient smoothing on a 12 MP
// float RLSE image with noise and 0.1 % planted hot pixels, eight threads,
// beside OpenCV's 3x3 median (the usual hot-pixel fix) and bilateral filter
// (edge-preserving smoothing) on the same image in the same run; the
// hot-pixel repair also on the OpenCL device when one is there.

#include <benchmark/benchmark.h>

#include "GPDevice.h"
#include "GPEngine.h"
#include "GPImage.h"
#include "GradientNoiseFilter.h"
#include "HotPixelRepair.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <QCoreApplication>

#include <random>

namespace
{

// Times hot-pixel repair and gradient smoothing against two OpenCV filters, with one synthetic
// scene as the source for all of them. The scene is built once and must stay unchanged, so the
// repair benchmarks work on a new copy in each iteration, made while the clock is paused. The
// smoothing writes to a separate output, and the OpenCV filters read the scene through a matrix
// that shares its memory. main prepares the Qt side before the benchmarks run.
constexpr int kWide = 4000;
constexpr int kHigh = 3000;
constexpr int kThreads = 8;

// Smooth RLSE shading around exposure 0.2 with noise of 40 codes and hot pixels.
BFImageBufferPtr scene()
{
    static BFImageBufferPtr image = [] {
        auto b = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false),
                                                 IntRect(0, 0, kWide, kHigh), 4, false);
        b->maxValue = 32767;
        // The fixed seed repeats the same scene from run to run. Noise and hot pixels draw from
        // this one generator, so changing the loop order or the number of draws changes the whole
        // image.
        std::mt19937 random(11);
        std::normal_distribution<float> noise(0.0f, 40.0f);
        std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
        for (int y = 0; y < kHigh; ++y)
            for (int x = 0; x < kWide; ++x)
            {
                // One draw per pixel, outside the channel loop, so the decision holds for the
                // pixel as a whole. Of 12,000,000 pixels about 12,000 come out hot.
                bool const hot = uniform(random) < 0.001f;
                for (int c = 0; c < 3; ++c)
                {
                    // The comparison counts as 1 or 0, giving bands 200 rows high that differ by
                    // 800, a real edge of 20 times the noise deviation. Without noise the
                    // brightest value is just under 14000 + 1500 + 800 + 4000 = 20300, well inside
                    // maxValue.
                    float v = 14000.0f + 1500.0f * float(x) / kWide + 800.0f * float(y % 400 < 200) + noise(random);
                    // Only the middle channel is raised, by 100 times the noise deviation, so a
                    // hot pixel stands out in one channel while its other two look normal.
                    if (hot && c == 1)
                        v += 4000.0f;
                    *TypedSample<float>(*b, x, y, c) = v;
                }
            }
        return b;
    }();
    return image;
}

BFImageBufferPtr copyOf(BFImageBuffer const& image)
{
    auto copy = std::make_shared<BFImageBuffer>(image.organization, image.area, image.bytesPerSample, false);
    // The constructor is not given the code range, so it is carried over separately from the
    // pixels.
    copy->maxValue = image.maxValue;
    copy->CopyFrom(image.area, image);
    return copy;
}

cv::Mat asMat(BFImageBuffer const& b)
{
    // The matrix borrows the buffer's memory and does not keep it alive, so the buffer must
    // outlive it. CV_32FC3 requires three interleaved float channels.
    return cv::Mat(b.Height(), b.Width(), CV_32FC3, b.data, size_t(b.rowStride));
}

void BM_HotPixelRepair(benchmark::State& state)
{
    BFImageBufferPtr const source = scene();
    for (auto _ : state)
    {
        state.PauseTiming();
        // The repair is handed just this one image; reusing it would let later iterations start
        // from pixels already repaired.
        BFImageBufferPtr const image = copyOf(*source);
        state.ResumeTiming();
        HotPixelRepair repair;
        repair.setThreadLimit(kThreads);
        repair.settings.hotPixelStrength = 0.5f;
        benchmark::DoNotOptimize(repair.repair_hot_pixels_cpu(image));
    }
}

void BM_HotPixelRepairOnDevice(benchmark::State& state)
{
    QList<std::shared_ptr<GPDevice>> const devices = GPEngine::instance()->allDevices();
    if (devices.isEmpty())
    {
        state.SkipWithError("no OpenCL device");
        return;
    }
    std::shared_ptr<GPDevice> device = devices.first();
    BFImageBufferPtr const source = scene();
    for (auto _ : state)
    {
        state.PauseTiming();
        BFImageBufferPtr const image = copyOf(*source);
        GPImagePtr const onDevice = device->uploadImage(image, device->defaultBufferKind());
        state.ResumeTiming();
        HotPixelRepair repair;
        repair.settings.hotPixelStrength = 0.5f;
        // The upload above is untimed, but the repair and the copyImage call after it are both
        // timed. The copy is attempted only if the repair succeeded.
        bool const done = repair.repair_hot_pixels_gpu(device, onDevice) &&
                          device->copyImage(image, onDevice, IntRect());
        if (!done)
            state.SkipWithError("the device repair failed");
    }
}

void BM_OpenCvMedian3(benchmark::State& state)
{
    cv::setNumThreads(kThreads);
    cv::Mat const in = asMat(*scene());
    cv::Mat out;
    // OpenCV's median accepts float images only for apertures of 3 and 5.
    for (auto _ : state)
        cv::medianBlur(in, out, 3);
}

void BM_GradientSmoothing(benchmark::State& state)
{
    BFImageBufferPtr const source = scene();
    std::vector<float> table(65536);
    // 1600 is 40 squared, the variance of the noise planted in the scene, and it is the same for
    // every code value.
    for (size_t i = 0; i < table.size(); ++i)
        table[i] = 1600.0f;
    for (auto _ : state)
    {
        state.PauseTiming();
        auto out = std::make_shared<BFImageBuffer>(source->organization, source->area, 4, false);
        out->maxValue = source->maxValue;
        state.ResumeTiming();
        GradientNoiseFilter2D g;
        g.setThreadLimit(kThreads);
        g.gradientMode = 0;
        // The loop variable is a reference to a pointer, so the assignment changes the filter's
        // own entries. They all share one table, which must outlive the filter.
        for (float const*& t : g.varianceTables)
            t = table.data();
        bool const done = g.setWindows(5, 1.2f) && g.setImages(*source, *out, IntRect()) && g.filter();
        if (!done)
            state.SkipWithError("the gradient smoothing failed");
    }
}

void BM_OpenCvBilateral5(benchmark::State& state)
{
    cv::setNumThreads(kThreads);
    cv::Mat const in = asMat(*scene());
    cv::Mat out;
    // The range sigma of 120 is three times the noise deviation, so noise is averaged while the
    // band edges of 800 are largely kept. The window of 5 and the 1.2 match the numbers given to
    // setWindows.
    for (auto _ : state)
        cv::bilateralFilter(in, out, 5, 120.0, 1.2);
}

} // namespace

BENCHMARK(BM_HotPixelRepair)->Unit(benchmark::kMillisecond)->UseRealTime();
// The count is fixed at three here, while the other benchmarks let the library choose theirs.
BENCHMARK(BM_HotPixelRepairOnDevice)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_OpenCvMedian3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GradientSmoothing)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OpenCvBilateral5)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    // Registers the compiled-in kernels resource explicitly, since a linker can drop that
    // registration when the resource sits in a static library. It has to come before the
    // benchmarks run.
    Q_INIT_RESOURCE(kernels);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
