// The bokeh blur of a 24-megapixel float image (6000 x 4000, ProPhoto) at its
// largest amount, on 8 threads: without a selection (the blur by sectors)
// and with an elliptic subject selected (the normalised blur), each without
// focus regions, and with the edit's default focus region, whose soft edge
// gives the depth map many levels. Reference: one Fourier convolution of
// the three channels of the whole image with a disc of the same radius, a
// channel per thread, the least work a blur of that size takes.
#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "BlurRenderStage.h"
#include "ColorManager.h"
#include "DummyAbortTester.h"
#include "DummyProgressUpdateSink.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "PeakMemory.h"
#include "RealFft2d.h"
#include "RenderParameters.h"
#include "WholeImageStageRun.h"

#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>
#include <vector>

namespace {

// Times a blur stage on a synthetic image and, next to it, a plain Fourier convolution. Source and
// Subject each build one buffer on first use and hand the same one to every later caller. RunBlur
// sets up the edit, runs one stage object through all iterations and reports its level count and
// the peak memory as counters. The reference pads the same source with zeros, then transforms,
// multiplies and transforms back one channel per thread.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kThreads = 8;

// The first call builds the image. Should calls overlap, as from the three threads of the
// convolution, the language lets one thread build it while the others wait.
const BFImageBufferPtr& Source()
{
    static const BFImageBufferPtr image = [] {
        PixelOrganization org(ColorModelRGB, 3, false);
        org.SetColorSpace(ColorManager::kProPhotoRGB);
        auto buffer = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, kWidth, kHeight), 4);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // v stays between 0.2 and 0.8, so the first and third channels are smooth. The
                // second is a checkerboard of 64-pixel squares: at (64, 0) the sum 1 + 0 is odd
                // and gives 0.9, at (64, 64) it is even and gives 0.1.
                const float v = 0.5f + 0.3f * std::sin(0.01f * x) * std::cos(0.013f * y);
                *TypedSample<float>(*buffer, x, y, 0) = v;
                *TypedSample<float>(*buffer, x, y, 1) = ((x / 64 + y / 64) % 2) ? 0.9f : 0.1f;
                *TypedSample<float>(*buffer, x, y, 2) = 1.0f - v;
            }
        return buffer;
    }();
    return image;
}

const BFImageBufferPtr& Subject()
{
    static const BFImageBufferPtr mask = [] {
        PixelOrganization grey(ColorModelGray, 1, false);
        auto buffer = std::make_shared<BFImageBuffer>(grey, IntRect(0, 0, kWidth, kHeight), 2);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // The ellipse is centred on (3000, 2000) with half axes of 1200 and 1500 pixels.
                // On the centre row, x = 4199 is still inside, while x = 4200 gives u = 1 and
                // falls outside.
                const double u = (x - 3000.0) / 1200.0, v = (y - 2000.0) / 1500.0;
                *TypedSample<uint16_t>(*buffer, x, y, 0) = u * u + v * v < 1.0 ? 32768 : 0;
            }
        return buffer;
    }();
    return mask;
}

void RunBlur(benchmark::State& state, bool withMask, bool defaultRegion)
{
    registerEditParameters();
    QThreadPool::globalInstance()->setMaxThreadCount(kThreads);
    MediaParams edit;
    edit.setValue(fourCharCode("BKmb"), 100);
    // With defaultRegion set, the key is left unset so that the edit's default applies.
    if (!defaultRegion)
        edit.setValue(fourCharCode("BKre"), QStringLiteral("0"));
    DummyAbortTester abort;
    BlurRenderStage stage(nullptr, 0);
    ActiveItemRenderCacheInterface cache;
    resetPeakMemory();
    for (auto _ : state) {
        // Built anew for each iteration, so that a run starts from the source and not from the
        // previous output.
        RenderParameters p = WholeImageStageRun(&edit, &abort, Source(), 0, kThreads);
        p.orientedArea = Source()->area;
        if (withMask)
            p.selectionMask = Subject();
        const BFResult r = stage.Process(p, std::make_shared<DummyProgressUpdateSink>(), cache);
        if (r.code != 0)
            state.SkipWithError("blur stage failed");
        benchmark::DoNotOptimize(p.currentOutput);
    }
    // Read after the loop, so this is what the last iteration left in the stage.
    state.counters["levels"] = double(stage.levels.size());
    state.counters["peakMB"] = peakMemoryMB();
}

void BM_BokehLargestNoMask(benchmark::State& state)
{
    RunBlur(state, false, false);
}
BENCHMARK(BM_BokehLargestNoMask)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_BokehLargestWithMask(benchmark::State& state)
{
    RunBlur(state, true, false);
}
BENCHMARK(BM_BokehLargestWithMask)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_BokehLargestDefaultRegion(benchmark::State& state)
{
    RunBlur(state, false, true);
}
BENCHMARK(BM_BokehLargestDefaultRegion)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The next length with no prime factor above 5.
int fastLength(int n)
{
    // Divides out 2, 3 and 5 and accepts m when nothing else remains: 6794 leads to 6912 = 2^8 *
    // 3^3. The search ends at the next power of two at the latest. n must be positive, since zero
    // would divide forever.
    for (int m = n;; ++m) {
        int r = m;
        for (int p : {2, 3, 5})
            while (r % p == 0)
                r /= p;
        if (r == 1)
            return m;
    }
}

void BM_DiscConvolutionReference(benchmark::State& state)
{
    // Radius 0.05 of the diagonal with the 10 % soft edge, as the blur's.
    const int margin = int(std::floor(1.1 * 0.05 * std::hypot(kWidth, kHeight) + 0.5));
    // The margin is 397 here, so the padded sizes 6794 x 4794 become 6912 x 4800. The product of
    // spectra is a cyclic convolution, and the zero border keeps one edge of the picture from
    // bleeding into the opposite one.
    const int w = fastLength(kWidth + 2 * margin), h = fastLength(kHeight + 2 * margin);
    std::vector<float> kernel(size_t(w) * size_t(h), 0.0f);
    const double r = margin / 1.1;
    double sum = 0.0;
    for (int dy = -margin; dy <= margin; ++dy)
        for (int dx = -margin; dx <= margin; ++dx)
            if (dx * dx + dy * dy <= r * r) {
                // The disc is centred on index 0 with negative offsets wrapped to the far end, so
                // dx = -1 lands in column w - 1. A disc centred elsewhere would shift the result.
                kernel[size_t((dy + h) % h) * size_t(w) + size_t((dx + w) % w)] = 1.0f;
                sum += 1.0;
            }
    // Makes the weights add up to 1, so that flat areas away from the border keep their level.
    for (float& k : kernel)
        k = float(k / sum);
    for (auto _ : state) {
        std::vector<std::thread> threads;
        // c is captured by value because the loop changes it while the threads run. The kernel is
        // shared but only read; transforms, spectra and plane belong to each thread.
        for (int c = 0; c < 3; ++c)
            threads.emplace_back([&, c] {
                RealFft2d fft;
                fft.init(h, w);
                RealFft2d::Spectrum k;
                RealFft2d::Spectrum s;
                fft.forward(kernel.data(), w, k);
                std::vector<float> plane(size_t(w) * size_t(h), 0.0f);
                const BFImageBuffer& src = *Source();
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x)
                        plane[size_t(y + margin) * size_t(w) + size_t(x + margin)] = *TypedSample<float>(src, x, y, c);
                fft.forward(plane.data(), w, s);
                RealFft2d::multiply(s, k, s);
                fft.backward(s, plane.data(), w);
                benchmark::DoNotOptimize(plane.data());
            });
        for (std::thread& t : threads)
            t.join();
    }
}
BENCHMARK(BM_DiscConvolutionReference)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

} // namespace

BENCHMARK_MAIN();
