// The pedestal of a 24 MP plane of logarithmic code values: the pedestal
// filter alone (bilateral smoothing, local range on), and the Laplacian
// pedestal filter over five levels with cascading masks, on the processor
// with eight threads and on the first OpenCL device (PoCL's CPU device here)
// with the images staying on the device; beside them, in the same run, the
// OpenCV steps of the full-size level (a 5 x 5 Gaussian, a 3 x 3 Sobel pair
// and a 7 x 7 Gaussian) as the yardstick.

#include <benchmark/benchmark.h>

#include "BFImageBuffer.h"
#include "GPDevice.h"
#include "GPEngine.h"
#include "LaplacianPedestalFilter.h"
#include "PedestalFilter.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>

namespace
{

// Times a pedestal filter and a five-level pyramid built on it against a fixed set of OpenCV
// steps, with one synthetic plane as the input to them all. configure gives both filters the same
// settings. Each benchmark binds its images and finishes its setup before its loop, which keeps
// that work out of the measured time. Device runs also wait for the device inside the loop, and a
// missing or refusing device ends in a reported skip instead of a timing.
constexpr int kWide = 6000;
constexpr int kHigh = 4000;
constexpr int kThreads = 8;
constexpr int kLevels = 5;

BFImageBufferPtr const& plane()
{
    // The lambda runs once, on the first call, and later callers get the same pixels. Each
    // benchmark makes its first call before its loop, so building the plane is not timed.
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
                // The unsigned products wrap by definition. Folding the high bits down matters
                // because only the low byte of h is used below.
                h ^= h >> 13;
                // The sum stays between 12000 and 20755, inside maxValue: 15000 - 3000 at the
                // lowest, 15000 + 3000 + 2500 + 255 at the highest. The step term makes hard
                // vertical edges: column 750 is low, 751 to 1499 are raised by 2500, and 1500 is
                // low again.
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
    // A new buffer on each call, with the plane's layout and area, so callers do not share
    // results.
    auto b = std::make_shared<BFImageBuffer>(plane()->organization, plane()->area, 4);
    b->maxValue = 32767;
    return b;
}

std::shared_ptr<GPDevice> firstDevice()
{
    QList<std::shared_ptr<GPDevice>> const devices = GPEngine::instance()->allDevices();
    if (devices.isEmpty())
        return nullptr;
    // Enabled here, before a caller uploads to it. With no device the function has already
    // returned null, which callers must test for.
    GPEngine::instance()->enableDevice(devices.first());
    return devices.first();
}

void configure(PedestalFilter& f)
{
    f.setThreadLimit(kThreads);
    f.smoothingMode = 1;
    f.produceCascadeMask = true;
}

void pedestalProcessor(benchmark::State& state)
{
    auto out = output();
    PedestalFilter f;
    configure(f);
    f.setImages(plane(), out, IntRect());
    f.setup();
    for (auto _ : state)
        benchmark::DoNotOptimize(f.filter());
}

void pedestalDevice(benchmark::State& state)
{
    std::shared_ptr<GPDevice> const device = firstDevice();
    if (!device)
    {
        state.SkipWithError("no OpenCL device");
        return;
    }
    GPImagePtr const input = device->uploadImage(plane(), device->defaultBufferKind());
    GPImagePtr const out = device->uploadImage(output(), device->defaultBufferKind());
    // configure turns the cascade mask on, so a third image of the same size is bound beside input
    // and output.
    GPImagePtr const mask = device->uploadImage(output(), device->defaultBufferKind());
    PedestalFilter f;
    configure(f);
    if (!f.setup() || !f.setGPUImages(device, input, out, mask))
    {
        state.SkipWithError("the device refused the images");
        return;
    }
    // Waiting in finish makes each pass measure completed work and not just its submission.
    for (auto _ : state)
        if (!f.filter() || !device->finish())
            state.SkipWithError("device run failed");
    state.SetLabel(device->deviceName().toStdString());
}

bool laplacianRun(LaplacianPedestalFilter& p, bool onDevice, BFImageBufferPtr const& out)
{
    configure(p.pedestalFilter);
    p.setThreadLimit(kThreads);
    p.decimationThreadLimit = kThreads;
    p.interpolationThreadLimit = kThreads;
    p.cascadeMasks = true;
    p.setInterpolation(1, 5, 0.5f);
    bool const bound = onDevice ? p.uploadInputImage(plane(), out, 9) : p.setImages(plane(), out, IntRect());
    // The chain stops at the first refusal, so levels are set only once the images are bound. The
    // last test keeps a pyramid that would run on the processor from being timed as a device run.
    return bound && p.setLevelCount(kLevels) && p.initialize() && (!onDevice || p.runsOnDevice());
}

void laplacianPedestal(benchmark::State& state)
{
    bool const onDevice = state.range(0) != 0;
    std::shared_ptr<GPDevice> const device = onDevice ? firstDevice() : nullptr;
    if (onDevice && !device)
    {
        state.SkipWithError("no OpenCL device");
        return;
    }
    auto out = output();
    LaplacianPedestalFilter p;
    if (!laplacianRun(p, onDevice, out))
    {
        state.SkipWithError("the pyramid refused the image");
        return;
    }
    // On the processor device is null and finish is skipped. A non-zero deviceFallback counts as a
    // failure even when both calls succeed.
    for (auto _ : state)
        if (!p.decompose() || !p.reconstruct() || (device && !device->finish()) || p.deviceFallback != 0)
            state.SkipWithError("round trip failed");
    state.SetLabel(onDevice ? device->deviceName().toStdString() : "processor");
}

void openCVSteps(benchmark::State& state)
{
    cv::setNumThreads(kThreads);
    // Wraps the plane's pixels without copying them; the static in plane() keeps them alive.
    cv::Mat const in(kHigh, kWide, CV_32F, plane()->data, size_t(plane()->rowStride));
    cv::Mat blurred, gx, gy, magnitude, smooth;
    for (auto _ : state)
    {
        cv::GaussianBlur(in, blurred, cv::Size(5, 5), 1.0, 1.0, cv::BORDER_REFLECT_101);
        // A 3 x 3 Sobel answers 8 to a ramp of 1 per pixel, so the scale of 0.25 makes it 2. Both
        // gradients read the blurred plane, while the second Gaussian starts again from the input.
        cv::Sobel(blurred, gx, CV_32F, 1, 0, 3, 0.25);
        cv::Sobel(blurred, gy, CV_32F, 0, 1, 3, 0.25);
        cv::magnitude(gx, gy, magnitude);
        cv::GaussianBlur(in, smooth, cv::Size(7, 7), 1.2, 1.2, cv::BORDER_REFLECT_101);
        benchmark::DoNotOptimize(smooth.data);
    }
}

}  // namespace

BENCHMARK(pedestalProcessor)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(pedestalDevice)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
// Argument 0 selects the processor and 1 the device.
BENCHMARK(laplacianPedestal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(openCVSteps)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_MAIN();
