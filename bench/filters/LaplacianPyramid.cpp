// The Laplacian pyramid's unfiltered round trip (decompose and reconstruct,
// six levels, Gaussian decimation and bicubic expansion) on a 24 MP float
// RGB image on the processor, at 8 threads and at one, beside OpenCV's
// Laplacian round trip (pyrDown, pyrUp and the differences) on the same
// buffers; the same round trip on the first OpenCL device (PoCL's CPU device
// here) with the image and every level on the device; and the noise model's
// setIso and RLSE re-indexing.

#include <benchmark/benchmark.h>

#include "BFImageBuffer.h"
#include "ElectronicNoiseModel.h"
#include "GPDevice.h"
#include "GPEngine.h"
#include "LaplacianPyramid.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <cmath>
#include <vector>

namespace
{
constexpr int kWide = 6000;
constexpr int kHigh = 4000;
constexpr int kLevels = 6;

BFImageBufferPtr image()
{
    auto b = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, kWide, kHigh), 4);
    for (int y = 0; y < kHigh; ++y)
    {
        float* row = TypedSample<float>(*b, 0, y, 0);
        for (int x = 0; x < kWide; ++x)
            for (int c = 0; c < 3; ++c)
            {
                uint32_t h = uint32_t(x) * 73856093u ^ uint32_t(y) * 19349663u ^ uint32_t(c) * 83492791u;
                h ^= h >> 13;
                row[3 * x + c] = 0.45f + 0.3f * std::sin(0.004f * float(x) + 0.003f * float(y + c)) +
                                 0.03f * (float(h & 255u) / 255.0f - 0.5f);
            }
    }
    return b;
}

struct Buffers
{
    BFImageBufferPtr in = image();
    BFImageBufferPtr out = std::make_shared<BFImageBuffer>(in->organization, in->area, 4);
    cv::Mat inMat{kHigh, kWide, CV_32FC3, in->data, size_t(in->rowStride)};
    cv::Mat outMat{kHigh, kWide, CV_32FC3, out->data, size_t(out->rowStride)};
};

Buffers& buffers()
{
    static Buffers b;
    return b;
}

void pyramidRoundTrip(benchmark::State& state)
{
    Buffers& b = buffers();
    LaplacianPyramid p;
    p.setThreadLimit(int(state.range(0)));
    p.filterOnDecompose = false;
    p.setLevelCount(kLevels);
    if (!p.setImages(b.in, b.out, IntRect()) || !p.initialize())
    {
        state.SkipWithError("pyramid refused the images");
        return;
    }
    for (auto _ : state)
    {
        if (!p.decompose() || !p.reconstruct())
        {
            state.SkipWithError("round trip failed");
            return;
        }
        benchmark::ClobberMemory();
    }
}

// The images stay on the device from run to run; each run waits for its kernels.
void devicePyramidRoundTrip(benchmark::State& state)
{
    QList<std::shared_ptr<GPDevice>> const devices = GPEngine::instance()->allDevices();
    if (devices.isEmpty())
    {
        state.SkipWithError("no OpenCL device");
        return;
    }
    std::shared_ptr<GPDevice> const device = devices.first();
    GPEngine::instance()->enableDevice(device);
    Buffers& b = buffers();
    LaplacianPyramid p;
    p.filterOnDecompose = false;
    p.useDeviceAuxiliaryLevels = false;
    p.setLevelCount(kLevels);
    if (!p.uploadInputImage(b.in, b.out, 9) || !p.initialize() || !p.runsOnDevice())
    {
        state.SkipWithError("the device refused the pyramid");
        return;
    }
    for (auto _ : state)
    {
        if (!p.decompose() || !p.reconstruct() || !device->finish() || p.deviceFallback != 0)
        {
            state.SkipWithError("device round trip failed");
            return;
        }
    }
    state.SetLabel(device->deviceName().toStdString());
}

void openCvRoundTrip(benchmark::State& state)
{
    Buffers& b = buffers();
    cv::setNumThreads(int(state.range(0)));
    std::vector<cv::Mat> levels(kLevels);
    for (auto _ : state)
    {
        levels[0] = b.inMat.clone();
        for (int i = 0; i + 1 < kLevels; ++i)
        {
            cv::pyrDown(levels[size_t(i)], levels[size_t(i) + 1]);
            cv::Mat up;
            cv::pyrUp(levels[size_t(i) + 1], up, levels[size_t(i)].size());
            levels[size_t(i)] -= up;
        }
        for (int i = kLevels - 2; i >= 0; --i)
        {
            cv::Mat up;
            cv::pyrUp(levels[size_t(i) + 1], up, levels[size_t(i)].size());
            levels[size_t(i)] += up;
        }
        levels[0].copyTo(b.outMat);
        benchmark::ClobberMemory();
    }
}

void noiseModelTables(benchmark::State& state)
{
    ElectronicNoiseModel m;
    m.setCameraData(6720, 4480, 36.0f, 24.0f, 100.0f, 13.59f, 3200.0f, 10.66f, 0.1f);
    for (auto _ : state)
    {
        m.setIso(65535, 2500.0f);
        m.convertToLog();
        benchmark::DoNotOptimize(m.noiseData[0][15000]);
    }
}
} // namespace

BENCHMARK(pyramidRoundTrip)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(devicePyramidRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(openCvRoundTrip)->Arg(8)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(noiseModelTables)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
