// Colour-fringe removal of a 24-megapixel float RGB image (6000 x 4000) at
// sizes 3 and 10, in 8 horizontal strips on 8 threads, beside OpenCV on 8
// threads doing the comparable work on one channel: a 3 x 3 Sobel and a
// Gaussian blur of the edge mask with the same kernel side.

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <random>
#include <thread>
#include <vector>

#include "BFImageBuffer.h"
#include "LensDefringe.h"

namespace
{

IntRect const kImage(0, 0, 6000, 4000);
int const kThreads = 8;

const BFImageBuffer& Scene()
{
    static BFImageBuffer image = [] {
        BFImageBuffer b(PixelOrganization(ColorModelRGB, 3, false), kImage, 4);
        std::mt19937 random(3);
        for (int y = 0; y < kImage.bottom; ++y)
            for (int x = 0; x < kImage.right; ++x) {
                // Blocks of flat colour with a purple rim: edges every 40 pixels.
                const bool rim = (x % 40) < 2 || (y % 40) < 2;
                const float base = float((x / 40 + y / 40) % 5) * 0.2f;
                *TypedSample<float>(b, x, y, 0) = rim ? 0.6f : base;
                *TypedSample<float>(b, x, y, 1) = rim ? 0.05f : base;
                *TypedSample<float>(b, x, y, 2) = rim ? 0.7f : base;
            }
        return b;
    }();
    return image;
}

void BM_Defringe(benchmark::State& state)
{
    const BFImageBuffer& in = Scene();
    BFImageBuffer out(in.organization, kImage, 4);
    LensDefringe defringe;
    defringe.radius = float(state.range(0));
    defringe.saturation = 0.2f;
    defringe.SetSensitivity(0.3f);
    defringe.AddColor(315, 0, 60);
    const std::vector<IntRect> strips = kImage.DivideIntoHorizontalStrips(kThreads);
    for (auto _ : state) {
        std::vector<std::thread> threads;
        for (const IntRect& strip : strips)
            threads.emplace_back([&, strip] {
                BFImageBuffer view(out, strip);
                defringe.Process(in, kImage, view);
            });
        for (auto& t : threads)
            t.join();
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_Defringe)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenCvSobelAndBlurReference(benchmark::State& state)
{
    const BFImageBuffer& in = Scene();
    cv::Mat rgb(kImage.Height(), kImage.Width(), CV_32FC3, in.data, size_t(in.rowStride));
    cv::Mat green;
    cv::extractChannel(rgb, green, 1);
    const int side = int(6 * state.range(0)) | 1;
    cv::setNumThreads(kThreads);
    cv::Mat gx, gy, mask, blurred;
    for (auto _ : state) {
        cv::Sobel(green, gx, CV_32F, 1, 0, 3);
        cv::Sobel(green, gy, CV_32F, 0, 1, 3);
        mask = gx.mul(gx) + gy.mul(gy) > 0.73f;
        mask.convertTo(mask, CV_32F, 1.0 / 255);
        cv::GaussianBlur(mask, blurred, cv::Size(side, side), double(state.range(0)));
        benchmark::DoNotOptimize(blurred.data);
    }
}
BENCHMARK(BM_OpenCvSobelAndBlurReference)->Arg(3)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
