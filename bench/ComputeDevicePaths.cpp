// Device paths of the compute engine beside their CPU paths in the same run:
// the 24-megapixel Lanczos reduction to 2048 pixels wide on the first OpenCL
// device and on the CPU resize with as many tasks as the machine has threads,
// and the build of the resize program (run with POCL_KERNEL_CACHE=0 for cold
// builds; the default measures builds answered from the kernel cache).
#include "BFImageBufferMetaType.h"
#include "GPDevice.h"
#include "GPEngine.h"
#include "GPOperation.h"
#include "LanczosResizeOnGPU.h"
#include "PipelineRunHelpers.h"

#include <QThread>

#include <benchmark/benchmark.h>

#include <cmath>

namespace
{

IntRect const kSource(0, 0, 6000, 4000);
IntRect const kOutput(0, 0, 2048, 1365);

BFImageBufferPtr source24MP()
{
    static BFImageBufferPtr image = [] {
        auto buffer = std::make_shared<BFImageBuffer>(PixelOrganization(), kSource, 4);
        buffer->maxValue = 1;
        for (int y = 0; y < kSource.bottom; ++y)
        {
            float* row = TypedSample<float>(*buffer, 0, y, 0);
            for (int x = 0; x < kSource.right * 3; ++x)
                row[x] = 0.5f + 0.4f * std::sin(0.01f * float(x) + 0.02f * float(y));
        }
        return buffer;
    }();
    return image;
}

std::shared_ptr<GPDevice> firstDevice()
{
    QList<std::shared_ptr<GPDevice>> const devices = GPEngine::instance()->allDevices();
    return devices.isEmpty() ? nullptr : devices.first();
}

void BM_LanczosReduceTo2048_CPU(benchmark::State& state)
{
    BFImageBufferPtr source = source24MP();
    int const tasks = QThread::idealThreadCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(RunResizePipeline(source, kSource, kOutput, kOutput, tasks, nullptr));
    state.counters["tasks"] = tasks;
}

void BM_LanczosReduceTo2048_Device(benchmark::State& state)
{
    std::shared_ptr<GPDevice> device = firstDevice();
    if (!device)
    {
        state.SkipWithError("no OpenCL device");
        return;
    }
    BFImageBufferPtr source = source24MP();
    benchmark::DoNotOptimize(LanczosResizeOnGPU(source, kSource, kOutput, kOutput, device));  // build once
    for (auto _ : state)
    {
        BFImageBufferPtr tile = LanczosResizeOnGPU(source, kSource, kOutput, kOutput, device);
        if (!tile)
            state.SkipWithError("the device declined the resize");
        benchmark::DoNotOptimize(tile);
    }
}

void BM_ResizeProgramBuild(benchmark::State& state)
{
    std::shared_ptr<GPDevice> device = firstDevice();
    if (!device)
    {
        state.SkipWithError("no OpenCL device");
        return;
    }
    for (auto _ : state)
    {
        GPOperation op(QStringLiteral(":kernels/Resize.cl"), QStringLiteral("Resize_float_horizontal"), 1, 2);
        benchmark::DoNotOptimize(device->buildKernel(&op));
    }
}

}  // namespace

BENCHMARK(BM_LanczosReduceTo2048_CPU)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LanczosReduceTo2048_Device)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResizeProgramBuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
