// A 15 degree straightening crop of a 6000 x 4000 16-bit RGB picture scaled to
// 2048 pixels wide, on one thread and tiled over 8, beside OpenCV (Lanczos-4
// affine warp of the crop, then an area resize) on the same pixels.
//
// Counters: ours_ms and opencv_ms per run, ratio = ours / opencv.

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

#include "BFImageBuffer.h"
#include "BFImageUtilsCropRotate.h"
#include "CropAndRotationParameters.h"
#include "Image.h"
#include "PixelOrganization.h"

namespace
{

constexpr int kWidth = 6000;
constexpr int kHeight = 4000;
constexpr int kOutputWidth = 2048;
constexpr float kAngle = 15.0f;

struct Scene
{
    Scene()
        : reference(0, 0, kWidth, kHeight),
          source(PixelOrganization(ColorModelRGB, 3, false), reference)
    {
        for (int y = 0; y < kHeight; ++y)
        {
            unsigned short* p = source.PixelAt(0, y);
            for (int x = 0; x < kWidth; ++x, p += 3)
            {
                p[0] = static_cast<unsigned short>((x * 7 + y * 3) % 32768);
                p[1] = static_cast<unsigned short>(16384 + 12000 * std::sin(x * 0.01) * std::cos(y * 0.013));
                p[2] = static_cast<unsigned short>(((x / 16 + y / 16) % 2) * 30000);
            }
        }
        crop.angle = kAngle;
        crop.topLeft = Vector2<float>(0.12f, 0.1f);
        crop.bottomRight = Vector2<float>(0.88f, 0.9f);
        frame = crop.getFinalRect(reference);
        destinationRect = IntRect(0, 0, kOutputWidth,
                                  std::max(1, int(std::lround(double(kOutputWidth) * frame.Height() / frame.Width()))));
    }

    IntRect reference;
    Image<unsigned short> source;
    CropAndRotationParameters crop;
    IntRect frame;
    IntRect destinationRect;
};

Scene& TheScene()
{
    static Scene scene;
    return scene;
}

// Renders the destination rectangle in horizontal strips, one thread each,
// every strip from the part of the source it asks for.
void RenderOurs(Scene& s, Image<unsigned short>& out, int threads)
{
    if (threads <= 1)
    {
        BFImageUtils::ScaleCropAndRotateImage<unsigned short>(out, s.source, IntRect(), s.destinationRect,
                                                              BFImageUtils::LanczosAdapt, s.crop, s.reference);
        return;
    }
    std::vector<IntRect> const strips = s.destinationRect.DivideIntoHorizontalStrips(unsigned(threads));
    std::vector<std::thread> workers;
    for (IntRect const& strip : strips)
        workers.emplace_back([&s, &out, strip] {
            IntRect input;
            BFImageUtils::ScaleCropAndRotateImageInputAreaDesired(strip, IntRect(), s.destinationRect,
                                                                  BFImageUtils::LanczosAdapt, input, s.crop,
                                                                  s.reference);
            Image<unsigned short> view(BFImageBuffer(s.source, input));
            Image<unsigned short> tile(BFImageBuffer(out, strip));
            BFImageUtils::ScaleCropAndRotateImage<unsigned short>(tile, view, IntRect(), s.destinationRect,
                                                                  BFImageUtils::LanczosAdapt, s.crop, s.reference);
        });
    for (std::thread& t : workers)
        t.join();
}

// The same crop by OpenCV: every frame pixel (x, y) read at the crop centre +
// the turn of (x - W / 2, y - H / 2), then an area reduction.
void RenderOpenCV(Scene& s, cv::Mat& frame, cv::Mat& out)
{
    cv::Mat const src(kHeight, kWidth, CV_16UC3, s.source.Values(0), size_t(s.source.rowStride));
    double const theta = double(kAngle) * M_PI / 180.0;
    double const c = std::cos(theta), sn = std::sin(theta);
    double const cx = (s.crop.topLeft.x + s.crop.bottomRight.x) * 0.5 * kWidth;
    double const cy = (s.crop.topLeft.y + s.crop.bottomRight.y) * 0.5 * kHeight;
    double const hw = s.frame.Width() * 0.5, hh = s.frame.Height() * 0.5;
    cv::Mat const m = (cv::Mat_<double>(2, 3) << c, sn, cx - c * hw - sn * hh, -sn, c, cy + sn * hw - c * hh);
    cv::warpAffine(src, frame, m, cv::Size(s.frame.Width(), s.frame.Height()),
                   cv::INTER_LANCZOS4 | cv::WARP_INVERSE_MAP, cv::BORDER_REPLICATE);
    cv::resize(frame, out, cv::Size(s.destinationRect.Width(), s.destinationRect.Height()), 0, 0, cv::INTER_AREA);
}

double Milliseconds(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_CropRotate15(benchmark::State& state)
{
    int const threads = int(state.range(0));
    Scene& s = TheScene();
    Image<unsigned short> out(s.source.organization, s.destinationRect);
    double ours = 0;
    int runs = 0;
    for (auto _ : state)
    {
        auto const t0 = std::chrono::steady_clock::now();
        RenderOurs(s, out, threads);
        ours += Milliseconds(std::chrono::steady_clock::now() - t0);
        ++runs;
        benchmark::DoNotOptimize(out.Values(0));
        benchmark::ClobberMemory();
    }

    // The reference, on as many threads, after our runs in the same process.
    int const previousThreads = cv::getNumThreads();
    cv::setNumThreads(threads);
    cv::Mat frame, resized;
    double best = 1e300;
    for (int i = 0; i < 3; ++i)
    {
        auto const t0 = std::chrono::steady_clock::now();
        RenderOpenCV(s, frame, resized);
        best = std::min(best, Milliseconds(std::chrono::steady_clock::now() - t0));
    }
    cv::setNumThreads(previousThreads);

    double const oursPerRun = ours / std::max(runs, 1);
    state.counters["ours_ms"] = oursPerRun;
    state.counters["opencv_ms"] = best;
    state.counters["ratio"] = oursPerRun / best;
    state.counters["frame_px"] = double(s.frame.Width()) * s.frame.Height();
}

}  // namespace

BENCHMARK(BM_CropRotate15)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

BENCHMARK_MAIN();
