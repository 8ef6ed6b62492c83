// The two hot pixel utilities on 24-megapixel images: the 16-bit to 8-bit
// region copy beside OpenCV's scaled conversion of the same samples, and the
// 8-bit RGBA composite beside a plain loop that divides per pixel, once with
// random alpha everywhere and once with a cut-out (mostly opaque or clear,
// soft edges), as composited layers usually are.

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>

#include <cmath>
#include <random>

#include "BFImageUtilsChannels.h"
#include "BFImageUtilsMasking.h"
#include "Image.h"
#include "PixelOrganization.h"

namespace
{

// The sample images are built once and shared as constants, so a benchmark and its reference read
// the same pixels, while each benchmark writes to a destination of its own. An iteration counts as
// 6000 * 4000 = 24 million items, which makes the reported item rate pixels per second.
constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
IntRect const kArea(0, 0, kWidth, kHeight);

// Fills every channel, alpha included, with values from 0 to maximum, both ends possible. The
// fixed seed makes equal arguments give equal samples, run after run.
template <typename T>
Image<T> RandomImage(int colours, bool alpha, int maximum)
{
    Image<T> image(PixelOrganization(ColorModelRGB, colours, alpha), kArea);
    std::mt19937 random(7);
    std::uniform_int_distribution<int> value(0, maximum);
    for (int y = 0; y < kHeight; ++y)
    {
        T* p = image.PixelAt(0, y);
        // Counts samples, not pixels: 18,000 a row for RGB, 24,000 with alpha.
        for (int i = 0; i < kWidth * image.organization.totalChannels; ++i)
            p[i] = T(value(random));
    }
    return image;
}

Image<unsigned short> const& Source16()
{
    static Image<unsigned short> const image = RandomImage<unsigned short>(3, false, 32768);
    return image;
}

void BM_CopyRegionToByte(benchmark::State& state)
{
    Source16();  // built outside the timed loop
    Image<unsigned char> destination(PixelOrganization(ColorModelRGB, 3, false), kArea);
    for (auto _ : state)
    {
        BFImageUtils::CopyRegionToByte(Source16(), destination);
        benchmark::DoNotOptimize(destination.data);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_CopyRegionToByte)->Unit(benchmark::kMillisecond);

void BM_OpenCVConvertTo(benchmark::State& state)
{
    Image<unsigned short> const& source = Source16();
    // Wraps the source pixels without copying them; the stride tells OpenCV where each row starts.
    cv::Mat const in(kHeight, kWidth, CV_16UC3, source.data, size_t(source.rowStride));
    cv::Mat out(kHeight, kWidth, CV_8UC3);
    for (auto _ : state)
    {
        // 32768 maps to 255 and 16384 to 127.5 before rounding. The output already has the right
        // size and type, so no pass allocates it.
        in.convertTo(out, CV_8U, 255.0 / 32768.0);
        benchmark::DoNotOptimize(out.data);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_OpenCVConvertTo)->Unit(benchmark::kMillisecond);

Image<unsigned char> const& Top()
{
    static Image<unsigned char> const image = RandomImage<unsigned char>(3, true, 255);
    return image;
}

Image<unsigned char> const& Bottom()
{
    static Image<unsigned char> const image = RandomImage<unsigned char>(3, true, 255);
    return image;
}

// Opaque inside a circle, clear outside, a 64-pixel soft edge between.
Image<unsigned char> const& CutOut()
{
    static Image<unsigned char> const image = [] {
        Image<unsigned char> img = RandomImage<unsigned char>(3, true, 255);
        // 1800 pixels, so the circle with its soft edge (1864) stays within the 2000 from the
        // centre to the top and bottom.
        double const radius = kHeight * 0.45;
        for (int y = 0; y < kHeight; ++y)
        {
            unsigned char* p = img.PixelAt(0, y);
            for (int x = 0; x < kWidth; ++x, p += 4)
            {
                double const d = std::hypot(x - kWidth / 2.0, y - kHeight / 2.0) - radius;
                // Ten pixels outside the circle the alpha is 255 - 40 = 215. Past 63.75 the
                // difference lies between -1 and 0, and the cast cuts it to 0.
                p[3] = d <= 0 ? 255 : (d >= 64 ? 0 : static_cast<unsigned char>(255 - d * 4));
            }
        }
        return img;
    }();
    return image;
}

Image<unsigned char> const& TopFor(benchmark::State const& state)
{
    return state.range(0) ? CutOut() : Top();
}

void BM_CompositeFramebuffer8(benchmark::State& state)
{
    Image<unsigned char> const& top = TopFor(state);
    // Builds the lower layer now, so the first timed pass does not pay for it.
    Bottom();
    Image<unsigned char> destination(top.organization, kArea);
    for (auto _ : state)
    {
        BFImageUtils::CompositeFramebuffer(kArea, top, Bottom(), destination);
        benchmark::DoNotOptimize(destination.data);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_CompositeFramebuffer8)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Reference: the same rule with both divisions done per pixel.
void BM_CompositeReferenceLoop(benchmark::State& state)
{
    Image<unsigned char> const& top = TopFor(state);
    Bottom();
    Image<unsigned char> destination(top.organization, kArea);
    for (auto _ : state)
    {
        for (int y = 0; y < kHeight; ++y)
        {
            unsigned char const* a = top.PixelAt(0, y);
            unsigned char const* b = Bottom().PixelAt(0, y);
            unsigned char* d = destination.PixelAt(0, y);
            for (int x = 0; x < kWidth; ++x, a += 4, b += 4, d += 4)
            {
                // Alpha 128 over alpha 200: w = 127 * 200 / 255 = 99 and out = 227; colours 100
                // over 50 then give (12800 + 4950) / 227 = 78. w is at most 255 - a[3], so out
                // fits a byte.
                unsigned const w = (255u - a[3]) * b[3] / 255u;
                unsigned const out = a[3] + w;
                // With both alphas at 0 there is nothing to divide by: the colour bytes stay as
                // they were and only alpha is written.
                if (out != 0)
                    for (int c = 0; c < 3; ++c)
                        d[c] = static_cast<unsigned char>((a[c] * a[3] + b[c] * w) / out);
                d[3] = static_cast<unsigned char>(out);
            }
        }
        benchmark::DoNotOptimize(destination.data);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kWidth) * kHeight);
}
BENCHMARK(BM_CompositeReferenceLoop)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
