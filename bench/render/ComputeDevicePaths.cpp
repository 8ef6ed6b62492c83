// Device paths of the compute engine beside their CPU paths in the same run:
// the 24-megapixel Lanczos reduction to 2048 pixels wide on the first OpenCL
// device and on the CPU resize with as many tasks as the machine has threads,
// and the build of the resize program (run with POCL_KERNEL_CACHE=0 for cold
// builds; the default measures builds answered from the kernel cache).
// The Bayer and X-Trans demosaics of a 24-megapixel mosaic on the device and
// on the CPU in as many strips as the machine has threads, and the builds of
// the two demosaic programs; the basic panel's pixel pass of a 24-megapixel
// float tile on the device and on the CPU in strips, without (0) and with (1)
// dehaze and vibrance, and (2) with those and the five tone sliders. The tone step of the basic panel (blacks -30, shadows
// +50, highlights -50, whites +20, dynamic contrast +30) on a 2048 px preview
// (0) and on 24 MP (1), on the device in place on a device image (its copy in
// and out included) and on the processor with as many threads as the machine
// has. The basic panel's pass with clarity +50 on 24 MP: on the device (pass
// and clarity squares) and on the processor as the stage runs them (the pass
// in strips, then the clarity squares spread over the threads).
#include "AHDXTransFastFloat.h"
#include "AutoAnalysis.h"
#include "AHDXTransFastFloat_GPU.h"
#include "BFImageBufferMetaType.h"
#include "BasicDngTables.h"
#include "BasicPanelClarity.h"
#include "BasicPanelGpuArguments.h"
#include "BasicPanelKernels.h"
#include "BasicToneParameters.h"
#include "ColorManager.h"
#include "DummyAbortTester.h"
#include "FilmSimulatorLocalContrast.h"
#include "FourCharCode.h"
#include "RunBasicPanelOnGPU.h"
#include "RenderParameters.h"
#include "LSLCDFastFloat.h"
#include "LSLCDFastFloat_GPU.h"
#include "GPDevice.h"
#include "GPEngine.h"
#include "GPOperation.h"
#include "LanczosResizeOnGPU.h"
#include "MediaParams.h"
#include "SHtonescale.h"
#include "PipelineRunHelpers.h"

#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>
#include <vector>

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

using Pattern = std::vector<std::vector<int>>;
Pattern const kBayer = {{0, 1}, {1, 2}};
Pattern const kXTrans = {{1, 1, 0, 1, 1, 2}, {1, 1, 2, 1, 1, 0}, {2, 0, 1, 0, 2, 1},
                         {1, 1, 2, 1, 1, 0}, {1, 1, 0, 1, 1, 2}, {0, 2, 1, 2, 0, 1}};

BFImageBufferPtr mosaic24MP(Pattern const& pattern)
{
    auto buffer = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelSingleChannel, 1, false), kSource, 2);
    buffer->maxValue = 65535;
    int const n = int(pattern.size());
    for (int y = 0; y < kSource.bottom; ++y)
        for (int x = 0; x < kSource.right; ++x)
        {
            float const c = float(pattern[size_t(y % n)][size_t(x % n)]);
            float const v = 0.45f + 0.35f * std::sin(0.013f * float(x) + 0.7f * c) * std::cos(0.011f * float(y));
            *TypedSample<uint16_t>(*buffer, x, y, 0) = uint16_t(65535.0f * v);
        }
    return buffer;
}

BFImageBufferPtr rgb24MP()
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), kSource, 2);
    image->maxValue = 65535;
    return image;
}

// The CPU demosaic as the early raw stage runs it: strips of the output, one
// per thread.
template <typename Demosaic>
bool demosaicInStrips(BFImageBufferPtr const& source, BFImageBufferPtr const& output, Pattern const& pattern,
                      int threads, Demosaic demosaic)
{
    std::atomic<bool> ok{true};
    std::vector<std::thread> workers;
    int const rows = (kSource.bottom + threads - 1) / threads;
    for (int i = 0; i < threads; ++i)
    {
        IntRect const strip(0, i * rows, kSource.right, std::min(kSource.bottom, (i + 1) * rows));
        if (strip.IsEmpty())
            continue;
        workers.emplace_back([&, strip] {
            BFImageBuffer view(*output, strip);
            DummyAbortTester abort;
            if (!demosaic(source.get(), &view, pattern, abort))
                ok = false;
        });
    }
    for (std::thread& worker : workers)
        worker.join();
    return ok;
}

using PlainDemosaic = bool (*)(BFImageBuffer*, BFImageBuffer*, const std::vector<std::vector<int>>&, AbortTester&);

void BM_BayerDemosaic24MP_CPU(benchmark::State& state)
{
    static BFImageBufferPtr source = mosaic24MP(kBayer);
    BFImageBufferPtr output = rgb24MP();
    int const threads = QThread::idealThreadCount();
    for (auto _ : state)
        if (!demosaicInStrips(source, output, kBayer, threads, static_cast<PlainDemosaic>(LSLCDFastFloat)))
            state.SkipWithError("the CPU demosaic failed");
    state.counters["threads"] = threads;
}

void BM_BayerDemosaic24MP_Device(benchmark::State& state)
{
    std::shared_ptr<GPDevice> device = firstDevice();
    if (!device)
    {
        state.SkipWithError("no OpenCL device");
        return;
    }
    static BFImageBufferPtr source = mosaic24MP(kBayer);
    BFImageBufferPtr output = rgb24MP();
    DummyAbortTester abort;
    LSLCDFastFloat_GPU(source, output, kBayer, abort, device, false);  // build once
    for (auto _ : state)
        if (!LSLCDFastFloat_GPU(source, output, kBayer, abort, device, false))
            state.SkipWithError("the device declined the demosaic");
}

void BM_XTransDemosaic24MP_CPU(benchmark::State& state)
{
    static BFImageBufferPtr source = mosaic24MP(kXTrans);
    BFImageBufferPtr output = rgb24MP();
    int const threads = QThread::idealThreadCount();
    for (auto _ : state)
        if (!demosaicInStrips(source, output, kXTrans, threads, AHDXTransFastFloat))
            state.SkipWithError("the CPU demosaic failed");
    state.counters["threads"] = threads;
}

void BM_XTransDemosaic24MP_Device(benchmark::State& state)
{
    std::shared_ptr<GPDevice> device = firstDevice();
    if (!device)
    {
        state.SkipWithError("no OpenCL device");
        return;
    }
    static BFImageBufferPtr source = mosaic24MP(kXTrans);
    BFImageBufferPtr output = rgb24MP();
    DummyAbortTester abort;
    AHDXTransFastFloat_GPU(source, output, kXTrans, abort, device, false);  // build once
    for (auto _ : state)
        if (!AHDXTransFastFloat_GPU(source, output, kXTrans, abort, device, false))
            state.SkipWithError("the device declined the demosaic");
}

// One program per file: the Bayer file, and the X-Trans file with its 13 kernels.
void BM_DemosaicProgramBuild(benchmark::State& state)
{
    std::shared_ptr<GPDevice> device = firstDevice();
    if (!device)
    {
        state.SkipWithError("no OpenCL device");
        return;
    }
    bool const xtrans = state.range(0) == 1;
    for (auto _ : state)
    {
        GPOperation op(xtrans ? QStringLiteral(":kernels/Demosaic_XTrans.cl") : QStringLiteral(":kernels/Demosaic.cl"),
                       xtrans ? QStringLiteral("FujiLoad_Final") : QStringLiteral("DemosaicBayer"), 1, 2);
        benchmark::DoNotOptimize(device->buildKernel(&op));
    }
}

// A raw base layer with gain curves, soft clip and saturation; with colour
// (1) also dehaze and vibrance; with the tone sliders (2) also the split path
// of engine 5 with blacks, shadows, highlights, whites and dynamic contrast;
// with a camera profile (3) colour and the profile's hue/saturation map (90
// hues by 30 saturations) and look table (36 by 8 by 16 values, sRGB-encoded),
// the sizes of common profiles.
struct BasicPanelSetup
{
    BasicToneParameters tone{std::make_shared<std::vector<int>>(65536), nullptr};
    BasicDngTables dng;
    BFImageBufferPtr input = source24MP();
    BFImageBufferPtr output = std::make_shared<BFImageBuffer>(PixelOrganization(), kSource, 4);
    MediaParams edit;
    bool toneSliders;

    explicit BasicPanelSetup(int kind) : toneSliders(kind == 2)
    {
        input->organization.colorSpace = ColorManager::kLinearProPhotoRGB;
        for (int i = 0; i < BasicToneParameters::kLevels; ++i)
            tone.firstGainTable[size_t(i)] = 1.0f + 0.3f * float(i) / 65535.0f;
        tone.whiteLevel = 1.5f;
        tone.softClipTable.assign(65536, 0.0f);
        for (int i = 0; i < 65536; ++i)
            tone.softClipTable[size_t(i)] = std::sqrt(float(i) / 65535.0f);
        tone.saturation = 1.2f;
        if (kind >= 1)
        {
            dng.dehazeEnabled = true;
            dng.dehazeStrength = 0.05f;
            SetVibranceAndSaturation(tone, 0.4f, tone.saturation);
        }
        if (kind == 3)
        {
            dng.hueSatMap.setDivisions(90, 30, 1);
            for (int h = 0; h < 90; ++h)
                for (int s = 1; s < 30; ++s)
                    dng.hueSatMap.setDelta(h, s, 0, {float(h % 7) - 3.0f, 1.0f + 0.01f * float(s % 5), 1.0f});
            dng.lookTable.setDivisions(36, 8, 16);
            for (int v = 0; v < 16; ++v)
                for (int h = 0; h < 36; ++h)
                    for (int s = 1; s < 8; ++s)
                        dng.lookTable.setDelta(h, s, v, {float(h % 5) - 2.0f, 0.95f + 0.01f * float(s), 1.0f});
            dng.lookEncodeTable = std::make_unique<Dng1dTable>();
            dng.lookDecodeTable = std::make_unique<Dng1dTable>();
            DngHueSatMap::buildEncodingTables(DngHueSatMap::Srgb, *dng.lookEncodeTable, *dng.lookDecodeTable);
        }
        if (toneSliders)
        {
            output->organization.colorSpace = ColorManager::kLinearProPhotoRGB;
            edit.setValue(fourCharCode("DPve"), 5);
            edit.setValue(fourCharCode("BScn"), true);
            edit.setValue(fourCharCode("20bl"), -30.0);
            edit.setValue(fourCharCode("20sh"), 50.0);
            edit.setValue(fourCharCode("20hi"), -50.0);
            edit.setValue(fourCharCode("20wh"), 20.0);
            edit.setValue(fourCharCode("DynC"), 30.0);
        }
    }
};

// One strip of the output per thread.
void inStrips(BFImageBuffer& output, int threads, std::function<void(BFImageBuffer&)> const& body)
{
    int const rows = (kSource.bottom + threads - 1) / threads;
    std::vector<std::thread> workers;
    for (int i = 0; i < threads; ++i)
    {
        IntRect const strip(0, i * rows, kSource.right, std::min(kSource.bottom, (i + 1) * rows));
        workers.emplace_back([&, strip] {
            BFImageBuffer view(output, strip);
            body(view);
        });
    }
    for (std::thread& worker : workers)
        worker.join();
}

void BM_BasicPanelPass24MP_CPU(benchmark::State& state)
{
    BasicPanelSetup s(int(state.range(0)));
    int const threads = QThread::idealThreadCount();
    for (auto _ : state)
    {
        if (!s.toneSliders)
        {
            inStrips(*s.output, threads, [&](BFImageBuffer& view) {
                ApplyBasicPanelRaw(s.input.get(), &s.dng, &s.tone, &view, nullptr);
            });
            continue;
        }
        // The split passes with the tone step between them, as the stage runs them.
        inStrips(*s.output, threads, [&](BFImageBuffer& view) {
            ApplyBeforeShadowHighlightRaw(s.input.get(), &s.dng, &s.tone, &view, nullptr);
        });
        AutoAnalysis analysis;
        analysis.load_Sliders(s.edit);
        analysis.toneScale().setThreadLimit(threads);
        if (!analysis.render_ToneStep(s.output, kSource, nullptr, nullptr, false, 1.0f))
            state.SkipWithError("the tone step failed");
        inStrips(*s.output, threads, [&](BFImageBuffer& view) {
            ApplyAfterShadowHighlightRaw(s.output.get(), &s.dng, &s.tone, &view, nullptr);
        });
    }
    state.counters["threads"] = threads;
}

void BM_BasicPanelPass24MP_Device(benchmark::State& state)
{
    std::shared_ptr<GPDevice> device = firstDevice();
    if (!device)
    {
        state.SkipWithError("no OpenCL device");
        return;
    }
    BasicPanelSetup s(int(state.range(0)));
    DummyAbortTester abort;
    RenderParameters p;
    p.abortTester = &abort;
    // Without an edit the pass is the single one (an empty edit counts as engine 4).
    p.params = s.toneSliders ? &s.edit : nullptr;
    p.fullSourceArea = kSource;
    p.inverseScale = 1.0;
    p.currentInput = s.input;
    p.currentOutput = s.output;
    RunBasicPanelOnGPU(p, BasicPanelGpuArguments{}, 0, s.dng, s.tone, true, device);
    for (auto _ : state)
        if (RunBasicPanelOnGPU(p, BasicPanelGpuArguments{}, 0, s.dng, s.tone, true, device) != 0)
            state.SkipWithError("the device declined the pass");
}

// The raw pass of BasicPanelSetup(0) with clarity +50, on engine 2's single pass.
struct ClaritySetup
{
    BasicPanelSetup panel{0};
    MediaParams edit;
    DummyAbortTester abort;
    RenderParameters p;

    ClaritySetup()
    {
        edit.setValue(fourCharCode("DPve"), 2);
        edit.setValue(fourCharCode("BScn"), true);
        edit.setValue(fourCharCode("CFcl"), 50);
        p.abortTester = &abort;
        p.params = &edit;
        p.fullSourceArea = kSource;
        p.inverseScale = 1.0;
        p.currentInput = panel.input;
        p.currentOutput = panel.output;
    }
};

void BM_BasicPanelClarity24MP_CPU(benchmark::State& state)
{
    ClaritySetup s;
    int const threads = QThread::idealThreadCount();
    BFImageBuffer& output = *s.panel.output;
    auto snapshot = std::make_shared<BFImageBuffer>(output.organization, output.area, 4);
    std::vector<IntRect> squares;
    for (IntRect const& square : output.area.DivideIntoSquares(unsigned(ClaritySquareCount(output.area))))
        if (!square.IsEmpty())
            squares.push_back(square);
    int const margin = ClarityMargin(s.edit, true, kSource, 1.0f);
    for (auto _ : state)
    {
        inStrips(output, threads, [&](BFImageBuffer& view) {
            ApplyBasicPanelRaw(s.panel.input.get(), &s.panel.dng, &s.panel.tone, &view, nullptr);
        });
        snapshot->CopyFrom(snapshot->area, output);
        std::atomic<size_t> next{0};
        std::vector<std::thread> workers;
        for (int i = 0; i < threads; ++i)
            workers.emplace_back([&] {
                for (size_t k = next++; k < squares.size(); k = next++)
                {
                    BFImageBuffer tile(output, squares[k]);
                    IntRect const window = squares[k].Expanded(margin).Intersection(output.area);
                    FilmSimulatorUtils::applyClarity(s.p, nullptr, *snapshot, tile, window, true, nullptr);
                }
            });
        for (std::thread& worker : workers)
            worker.join();
    }
    state.counters["threads"] = threads;
}

void BM_BasicPanelClarity24MP_Device(benchmark::State& state)
{
    std::shared_ptr<GPDevice> device = firstDevice();
    if (!device)
    {
        state.SkipWithError("no OpenCL device");
        return;
    }
    ClaritySetup s;
    RunBasicPanelOnGPU(s.p, BasicPanelGpuArguments{}, 0, s.panel.dng, s.panel.tone, true, device);
    for (auto _ : state)
        if (RunBasicPanelOnGPU(s.p, BasicPanelGpuArguments{}, 0, s.panel.dng, s.panel.tone, true, device) != 0)
            state.SkipWithError("the device declined the pass");
}

// A scene of a few stops either side of middle grey with bright bands, in
// linear ProPhoto.
BFImageBufferPtr toneScene(IntRect const& area)
{
    auto image = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), area, 4);
    image->organization.colorSpace = ColorManager::kLinearProPhotoRGB;
    image->maxValue = 1;
    for (int y = 0; y < area.bottom; ++y)
    {
        float* p = TypedSample<float>(*image, 0, y, 0);
        for (int x = 0; x < area.right; ++x, p += 3)
        {
            float const base = 0.18f * std::exp2(4.0f * std::sin(0.004f * float(x)) * std::cos(0.003f * float(y)));
            float const edge = (x % 700) > 350 ? 1.8f : 1.0f;
            p[0] = base * edge, p[1] = 0.9f * base * edge, p[2] = 0.7f * base * edge;
        }
    }
    return image;
}

struct ToneStepSetup
{
    IntRect area;
    BFImageBufferPtr source;
    BFImageBufferPtr tile;
    MediaParams edit;

    explicit ToneStepSetup(bool full)
        : area(full ? kSource : kOutput), source(toneScene(area)),
          tile(std::make_shared<BFImageBuffer>(source->organization, area, 4))
    {
        edit.setValue(fourCharCode("20bl"), -30.0);
        edit.setValue(fourCharCode("20sh"), 50.0);
        edit.setValue(fourCharCode("20hi"), -50.0);
        edit.setValue(fourCharCode("20wh"), 20.0);
        edit.setValue(fourCharCode("DynC"), 30.0);
    }

    void restart()
    {
        tile->CopyFrom(area, *source);
        tile->organization.colorSpace = ColorManager::kLinearProPhotoRGB;
        tile->maxValue = 1;
    }
};

void BM_ToneStep_CPU(benchmark::State& state)
{
    ToneStepSetup s(state.range(0) == 1);
    int const threads = QThread::idealThreadCount();
    auto run = [&] {
        s.restart();
        AutoAnalysis analysis;
        analysis.load_Sliders(s.edit);
        analysis.toneScale().setThreadLimit(threads);
        return analysis.render_ToneStep(s.tile, s.area, nullptr, nullptr, false, 1.0f);
    };
    run();  // thread pool and tables once
    for (auto _ : state)
        if (!run())
            state.SkipWithError("the tone step failed");
    state.counters["threads"] = threads;
}

void BM_ToneStep_Device(benchmark::State& state)
{
    std::shared_ptr<GPDevice> device = firstDevice();
    if (!device)
    {
        state.SkipWithError("no OpenCL device");
        return;
    }
    ToneStepSetup s(state.range(0) == 1);
    // The image as the basic panel hands it over, already on the device; the
    // result read back, so that every run ends with the device idle.
    auto run = [&] {
        s.restart();
        GPImagePtr const image = device->uploadImage(s.tile, device->defaultBufferKind());
        AutoAnalysis analysis;
        analysis.load_Sliders(s.edit);
        return image && analysis.render_ToneStep(s.tile, s.area, device, image, false, 1.0f) &&
               device->copyImage(s.tile, image, IntRect());
    };
    run();  // kernel builds once
    for (auto _ : state)
        if (!run())
            state.SkipWithError("the device declined the tone step");
}

}  // namespace

BENCHMARK(BM_ToneStep_CPU)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ToneStep_Device)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BasicPanelPass24MP_CPU)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BasicPanelPass24MP_Device)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BasicPanelClarity24MP_CPU)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BasicPanelClarity24MP_Device)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BayerDemosaic24MP_CPU)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BayerDemosaic24MP_Device)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_XTransDemosaic24MP_CPU)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_XTransDemosaic24MP_Device)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DemosaicProgramBuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_LanczosReduceTo2048_CPU)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LanczosReduceTo2048_Device)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ResizeProgramBuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

BENCHMARK_MAIN();
