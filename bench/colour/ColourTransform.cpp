// Colour conversion of a 24 MP ProPhoto RGB float image into 8-bit sRGB
// through ColorManager::transformImage (the conversion engine's tables),
// beside Little CMS's cmsDoTransform on the same pixels in the same run, on
// one and eight threads; the same for a 16-bit image (maximum 32767, as the
// render steps carry) into 16-bit sRGB, through the float path's tables
// beside Little CMS's float transform on the same rows; a 33-point 3-D LUT through each LUT kernel beside
// Little CMS evaluating a 33-point float CLUT stage; and the cold start of a
// process to its first profileFor answer and to the engine's tables, beside
// a process that only builds Little CMS's sRGB profile and one transform.

#include <benchmark/benchmark.h>

#include "BFImageBuffer.h"
#include "ColorLutTransform.h"
#include "ColorManager.h"
#include "ColorSpaceConversion.h"
#include "ColorTransformWrapper.h"
#include "CubeLUT.h"
#include "PixelOrganization.h"

#include <lcms2.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// 6000 by 4000 gives the 24,000,000 pixels. Left and top are 0, so bottom and right serve directly
// as height and width in the loops below, and a row number doubles as a row offset.
const IntRect kArea(0, 0, 6000, 4000);

// Built on the first call and kept for the whole run. Callers fetch it before their timed loop, so
// filling it is not measured.
const BFImageBuffer& proPhotoImage()
{
    static const BFImageBuffer image = [] {
        PixelOrganization org(ColorModelRGB, 3, false);
        org.SetColorSpace(ColorManager::kProPhotoRGB);
        BFImageBuffer img(org, kArea, 4);
        for (int y = 0; y < kArea.bottom; ++y) {
            float* row = TypedSample<float>(img, 0, y, 0);
            // Samples run from 0 to 1 in steps of 1/4095. For x = 1000, y = 100, c = 1 the sum is
            // 7000 + 300 + 101 = 7401, the remainder 3305, the sample about 0.807.
            for (int x = 0; x < kArea.right; ++x)
                for (int c = 0; c < 3; ++c)
                    row[x * 3 + c] = float((x * 7 + y * 3 + c * 101) % 4096) / 4095.0f;
        }
        return img;
    }();
    return image;
}

BFImageBuffer sRGBImage()
{
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(ColorManager::kSRGB);
    return BFImageBuffer(org, kArea, 1);
}

// The numbers have to agree with the buffers above: four-byte samples with maximum 1 going in,
// one-byte samples with maximum 255 coming out. Changing a buffer's depth means changing them too.
ColorManager::ColorTransformPtr proPhotoToSRGB()
{
    ColorManager& colors = ColorManager::instance();
    return colors.getColorTransform(colors.standardProfile(ColorManager::kProPhotoRGB), 4, 1, false,
                                    colors.standardProfile(ColorManager::kSRGB), 1, 255, false, 0, true);
}

void setPixels(benchmark::State& state)
{
    // Call it after the timed loop, when the iteration count is final. The 64-bit casts matter: at
    // 24,000,000 pixels a pass, a 32-bit product would overflow from the 90th iteration on.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kArea.Width()) * kArea.Height());
}

// transformImage on as many threads as the benchmark's argument says.
void runTransformImage(benchmark::State& state, const ColorManager::ColorTransformPtr& transform,
                       const BFImageBuffer& source, BFImageBuffer& destination)
{
    // The engine is one instance shared by the whole process, so this limit would outlast the
    // benchmark. It is set back to 0 after the loop so that the next one doesn't inherit it.
    ColorSpaceConversion& engine = ColorSpaceConversion::instance();
    engine.setThreadLimit(int(state.range(0)));
    for (auto _ : state) {
        if (!ColorManager::transformImage(transform, source, destination))
            state.SkipWithError("transformImage refused the buffers");
        benchmark::DoNotOptimize(destination.data);
    }
    engine.setThreadLimit(0);
    setPixels(state);
}

void BM_TransformImage(benchmark::State& state)
{
    BFImageBuffer destination = sRGBImage();
    runTransformImage(state, proPhotoToSRGB(), proPhotoImage(), destination);
}

void BM_LittleCMS(benchmark::State& state)
{
    const BFImageBuffer& source = proPhotoImage();
    BFImageBuffer destination = sRGBImage();
    // Created once outside the timed loop and shared by the threads below. Each thread takes whole
    // rows, so no two of them write the same destination bytes.
    const auto transform = proPhotoToSRGB();
    const int threads = int(state.range(0));
    for (auto _ : state) {
// Rows handed out as the engine hands them out.
#pragma omp parallel for num_threads(threads) schedule(dynamic, 4)
        for (int y = kArea.top; y < kArea.bottom; ++y)
            ColorManager::doTransform(transform, TypedSample<float>(source, 0, y, 0),
                                      TypedSample<uint8_t>(destination, 0, y, 0), kArea.Width());
        benchmark::DoNotOptimize(destination.data);
    }
    setPixels(state);
}

const BFImageBuffer& sixteenBitProPhotoImage()
{
    static const BFImageBuffer image = [] {
        PixelOrganization org(ColorModelRGB, 3, false);
        org.SetColorSpace(ColorManager::kProPhotoRGB);
        BFImageBuffer img(org, kArea, 2);
        // Must match the 32767 passed to getColorTransform in sixteenBitProPhotoToSRGB.
        img.maxValue = 32767;
        for (int y = 0; y < kArea.bottom; ++y) {
            uint16_t* row = TypedSample<uint16_t>(img, 0, y, 0);
            // The same pattern as the float image, multiplied by 8. The largest sample is 4095 * 8
            // = 32760, just under the maximum of 32767; x = 1000, y = 100, c = 1 gives 3305 * 8 =
            // 26440.
            for (int x = 0; x < kArea.right; ++x)
                for (int c = 0; c < 3; ++c)
                    row[x * 3 + c] = uint16_t((x * 7 + y * 3 + c * 101) % 4096 * 8);
        }
        return img;
    }();
    return image;
}

ColorManager::ColorTransformPtr sixteenBitProPhotoToSRGB()
{
    ColorManager& colors = ColorManager::instance();
    return colors.getColorTransform(colors.standardProfile(ColorManager::kProPhotoRGB), 2, 32767, false,
                                    colors.standardProfile(ColorManager::kSRGB), 2, 65535, false, 0, true);
}

void BM_SixteenBitTransformImage(benchmark::State& state)
{
    const BFImageBuffer& source = sixteenBitProPhotoImage();
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(ColorManager::kSRGB);
    BFImageBuffer destination(org, kArea, 2);
    // The transform scales its output to 65535, so the buffer has to declare the same maximum.
    destination.maxValue = 65535;
    runTransformImage(state, sixteenBitProPhotoToSRGB(), source, destination);
}

// The same rows scaled to floats and through Little CMS's float transform.
void BM_SixteenBitLittleCMSFloats(benchmark::State& state)
{
    const BFImageBuffer& source = sixteenBitProPhotoImage();
    // Packed storage without row padding: 6000 * 3 = 18,000 samples a row, which is why a row
    // starts at y times in.size() below.
    std::vector<uint16_t> destination(size_t(kArea.Width()) * size_t(kArea.Height()) * 3);
    const auto transform = sixteenBitProPhotoToSRGB();
    const int threads = int(state.range(0));
    for (auto _ : state) {
#pragma omp parallel num_threads(threads)
        {
            // Each thread has its own pair of row buffers, since sharing them would mix rows. They
            // are allocated once per pass and reused for every row the thread gets, so that
            // allocation is part of the measured time.
            std::vector<float> in(size_t(kArea.Width()) * 3), out(in.size());
#pragma omp for schedule(dynamic, 4)
            // The loop shares its rows among the threads already running. Its implied barrier, and
            // the end of the parallel region, make sure the whole image is written before the pass
            // counts as done.
            for (int y = kArea.top; y < kArea.bottom; ++y) {
                const uint16_t* row = TypedSample<uint16_t>(source, 0, y, 0);
                // Brings 0 to 32767 into the 0 to 1 range of the float transform; 26440 becomes
                // about 0.807.
                for (size_t i = 0; i < in.size(); ++i)
                    in[i] = float(row[i]) / 32767.0f;
                transform->runFloat(in.data(), out.data(), kArea.Width());
                uint16_t* d = destination.data() + size_t(y) * in.size();
                // Adding 0.5 before floor rounds to the nearest step: 0.5 becomes 32767.5, then
                // 32768. The clamp comes before the cast because a float outside the 16-bit range
                // has no defined conversion; 1.2 would give 78642 and is held at 65535.
                for (size_t i = 0; i < out.size(); ++i)
                    d[i] = uint16_t(std::min(65535.0f, std::max(0.0f, std::floor(out[i] * 65535.0f + 0.5f))));
            }
        }
        benchmark::DoNotOptimize(destination.data());
    }
    setPixels(state);
}

// 33 points make 32 intervals per axis and 33 * 33 * 33 = 35,937 entries, or 107,811 floats in a
// table.
constexpr unsigned kLutPoints = 33;

// A LUT that bends every channel a little, so no kernel can skip work.
void fillLut(float* table)
{
    for (unsigned b = 0; b < kLutPoints; ++b)
        for (unsigned g = 0; g < kLutPoints; ++g)
            for (unsigned r = 0; r < kLutPoints; ++r) {
                // Red varies fastest, then green, then blue. For r = 1, g = 2, b = 3 the entry is
                // (3 * 33 + 2) * 33 + 1 = 3334, so its floats start at 10002.
                float* e = table + 3 * ((b * kLutPoints + g) * kLutPoints + r);
                const float f = 1.0f / float(kLutPoints - 1);
                // The three curves stay within 0 to 1: r = 8 gives sqrt(0.25) = 0.5, and g = 16
                // gives 0.25. The third output averages blue and red, so it depends on two axes
                // and would expose swapped ones.
                e[0] = std::sqrt(float(r) * f);
                e[1] = float(g) * f * float(g) * f;
                e[2] = 0.5f * (float(b) * f + float(r) * f);
            }
}

void BM_LutKernel(benchmark::State& state)
{
    CubeLUT lut;
    // The table has to be sized before fillLut, which writes through a bare pointer and checks no
    // bounds.
    if (!lut.allocateTable(3, kLutPoints)) {
        state.SkipWithError("no LUT");
        return;
    }
    fillLut(lut.table.data());
    ColorLutTransform kernel;
    if (!kernel.loadFromCubeLUT(lut)) {
        state.SkipWithError("LUT not loaded");
        return;
    }
    // The benchmark's argument picks the interpolation, 0 or 1. It has to be set before the loop
    // so that every pass uses the same one.
    kernel.setInterpolation(int(state.range(0)));
    const BFImageBuffer& source = proPhotoImage();
    PixelOrganization org(source.organization);
    BFImageBuffer destination(org, kArea, 4);
    for (auto _ : state) {
        kernel.apply(source, destination);
        benchmark::DoNotOptimize(destination.data);
    }
    setPixels(state);
}

void BM_LittleCMSClut(benchmark::State& state)
{
    // The null table leaves the grid without values; the sampling call below fills it in.
    cmsStage* clut = cmsStageAllocCLutFloat(nullptr, kLutPoints, 3, 3, nullptr);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 3, 3);
    std::vector<float> values(size_t(kLutPoints) * kLutPoints * kLutPoints * 3);
    fillLut(values.data());
    // The stage's grid is sampled from the same table the kernels read.
    struct Cargo
    {
        // The sampler has to convert to a plain C function pointer, so it can't capture anything.
        // The table reaches it through this struct and the void pointer instead.
        const std::vector<float>* values;
    } cargo{&values};
    cmsStageSampleCLutFloat(
        clut,
        [](const cmsFloat32Number in[], cmsFloat32Number out[], void* c) -> cmsInt32Number {
            const auto* v = static_cast<Cargo*>(c)->values;
            // Little CMS passes a node's position as a fraction, which need not be an exact
            // multiple of 1/32. Adding 0.5 before truncating recovers the node: 5/32 * 32 is about
            // 5 and yields 5 even if it arrives as 4.9999.
            const unsigned r = unsigned(in[0] * (kLutPoints - 1) + 0.5f), g = unsigned(in[1] * (kLutPoints - 1) + 0.5f),
                           b = unsigned(in[2] * (kLutPoints - 1) + 0.5f);
            // This index must keep the order used by fillLut, or the two benchmarks would evaluate
            // different tables.
            const float* e = v->data() + 3 * ((b * kLutPoints + g) * kLutPoints + r);
            out[0] = e[0];
            out[1] = e[1];
            out[2] = e[2];
            // A nonzero result tells Little CMS to go on to the next node; zero would stop the
            // sampling.
            return 1;
        },
        &cargo, 0);
    // From here the pipeline owns the stage, and cmsPipelineFree releases both. Freeing the stage
    // separately would free it twice.
    cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, clut);
    const BFImageBuffer& source = proPhotoImage();
    PixelOrganization org(source.organization);
    BFImageBuffer destination(org, kArea, 4);
    for (auto _ : state) {
        // Runs on the calling thread and evaluates one pixel per call, so the cost of the call
        // itself is part of the figure.
        for (int y = kArea.top; y < kArea.bottom; ++y) {
            const float* in = TypedSample<float>(source, 0, y, 0);
            float* out = TypedSample<float>(destination, 0, y, 0);
            for (int x = 0; x < kArea.right; ++x)
                cmsPipelineEvalFloat(in + 3 * x, out + 3 * x, pipeline);
        }
        benchmark::DoNotOptimize(destination.data);
    }
    cmsPipelineFree(pipeline);
    setPixels(state);
}

// Runs this program again in the given mode and reads the nanoseconds it
// reports from its start to its answer.
double childNanoseconds(const char* mode)
{
    char self[4096] = {};
    // readlink adds no terminating zero. Reading one byte less than the zero-filled array holds
    // keeps the path terminated.
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return -1.0;
    const std::string command = std::string(self) + " " + mode;
    FILE* child = popen(command.c_str(), "r");
    if (!child)
        return -1.0;
    // A negative value stands for failure throughout: no path, no child, or output that doesn't
    // start with a number. coldStart tests for it.
    double nanoseconds = -1.0;
    if (std::fscanf(child, "%lf", &nanoseconds) != 1)
        nanoseconds = -1.0;
    // Closes the pipe and waits for the child to end, so successive children don't overlap.
    pclose(child);
    return nanoseconds;
}

// Every iteration starts a new process, because the singletons and static tables of this one stay
// filled after their first use.
void coldStart(benchmark::State& state, const char* mode)
{
    for (auto _ : state) {
        const double ns = childNanoseconds(mode);
        if (ns < 0) {
            state.SkipWithError("child failed");
            return;
        }
        // The benchmark library expects seconds: 25,000,000 ns becomes 0.025. The value counts
        // because the cold-start benchmarks are registered with UseManualTime; the cost of
        // launching the child stays out of it.
        state.SetIterationTime(ns * 1e-9);
    }
}

void BM_ColdStartProfileFor(benchmark::State& state)
{
    // The mode strings here and in the next two benchmarks must equal those compared in main. A
    // child with an unmatched mode would fall through to running the benchmarks.
    coldStart(state, "--cold-profile-for");
}

void BM_ColdStartEngineTables(benchmark::State& state)
{
    coldStart(state, "--cold-engine");
}

void BM_ColdStartLittleCMS(benchmark::State& state)
{
    coldStart(state, "--cold-lcms");
}

// CPU time is the whole process's, over every thread: beside the real time
// it shows how much of a shortfall from linear scaling is work the threads
// add and how much is cores the machine did not give.
BENCHMARK(BM_TransformImage)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_LittleCMS)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_SixteenBitTransformImage)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
BENCHMARK(BM_SixteenBitLittleCMSFloats)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
// The argument is the interpolation, not a thread count as in the registrations above.
BENCHMARK(BM_LutKernel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LittleCMSClut)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_ColdStartProfileFor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ColdStartEngineTables)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ColdStartLittleCMS)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    // Taken as the first statement of main, so loading the program and constructing its globals
    // are not in the cold-start figures.
    const auto start = std::chrono::steady_clock::now();
    const auto report = [&] {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - start);
        std::printf("%lld\n", static_cast<long long>(ns.count()));
    };
    // The child modes are handled before the benchmark library starts, so that the number is the
    // first thing on standard output, where the parent's fscanf looks for it.
    if (argc == 2 && std::strcmp(argv[1], "--cold-profile-for") == 0) {
        PixelOrganization org;
        org.SetColorSpace(ColorManager::kProPhotoRGB);
        // The answer is fetched before report() runs, which places the first use of the manager
        // inside the measured span.
        const bool ok = ColorManager::instance().profileFor(org) != nullptr;
        report();
        return ok ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--cold-engine") == 0) {
        const bool ok = ColorSpaceConversion::instance().checkRLSEConstants();
        report();
        return ok ? 0 : 1;
    }
    if (argc == 2 && std::strcmp(argv[1], "--cold-lcms") == 0) {
        cmsHPROFILE srgb = cmsCreate_sRGBProfile();
        // cmsFLAGS_NOCACHE turns off the transform's cache of the last pixel converted.
        cmsHTRANSFORM t = cmsCreateTransform(srgb, TYPE_RGB_FLT, srgb, TYPE_RGB_8, INTENT_PERCEPTUAL, cmsFLAGS_NOCACHE);
        // Reported before the transform and profile are released, so that clean-up is not counted.
        report();
        cmsDeleteTransform(t);
        cmsCloseProfile(srgb);
        return 0;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
