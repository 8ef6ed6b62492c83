// The basic panel's tone step with all five tone sliders moved (blacks -30,
// shadows +50, highlights -50, whites +20, dynamic contrast +30) on a 2048 px
// preview and on 24 MP, on the processor with eight threads, and the
// automatic analysis of a 2048 px preview with every kind checked. Beside
// them, in the same run, the OpenCV yardstick of the per-pixel work every
// tone step does: log, a 3 x 3 matrix into luminance and chroma, the matrix
// back and exp, on the same image.

#include <benchmark/benchmark.h>

#include "AutoAnalysis.h"
#include "BFImageBuffer.h"
#include "CaptureInfo.h"
#include "FourCharCode.h"
#include "MediaParams.h"
#include "SHtonescale.h"

#include <opencv2/core.hpp>

#include <QVariant>

#include <cmath>

namespace
{

constexpr int kThreads = 8;

BFImageBufferPtr scene(int width, int height)
{
    PixelOrganization org(ColorModelRGB, 3, false);
    org.SetColorSpace(1103);
    auto image = std::make_shared<BFImageBuffer>(org, IntRect(0, 0, width, height), 4);
    image->maxValue = 1;
    for (int y = 0; y < height; ++y)
    {
        float* p = TypedSample<float>(*image, 0, y, 0);
        for (int x = 0; x < width; ++x, p += 3)
        {
            float const base = 0.18f * std::exp2(4.0f * std::sin(0.004f * float(x)) * std::cos(0.003f * float(y)));
            float const edge = (x % 700) > 350 ? 1.8f : 1.0f;
            p[0] = base * edge, p[1] = 0.9f * base * edge, p[2] = 0.7f * base * edge;
        }
    }
    return image;
}

MediaParams edit()
{
    MediaParams params;
    params.setValue(fourCharCode("20bl"), -30.0);
    params.setValue(fourCharCode("20sh"), 50.0);
    params.setValue(fourCharCode("20hi"), -50.0);
    params.setValue(fourCharCode("20wh"), 20.0);
    params.setValue(fourCharCode("DynC"), 30.0);
    return params;
}

void toneStep(benchmark::State& state, int width, int height)
{
    BFImageBufferPtr const source = scene(width, height);
    auto tile = std::make_shared<BFImageBuffer>(source->organization, source->area, 4);
    MediaParams const params = edit();
    for (auto _ : state)
    {
        state.PauseTiming();
        tile->CopyFrom(source->area, *source);
        tile->organization.SetColorSpace(1103);
        AutoAnalysis analysis;
        analysis.load_Sliders(params);
        analysis.toneScale().setThreadLimit(kThreads);
        state.ResumeTiming();
        if (!analysis.render_ToneStep(tile, tile->area, nullptr, nullptr, false, 1.0f))
            state.SkipWithError("tone step failed");
    }
}

void reference(benchmark::State& state, int width, int height)
{
    cv::setNumThreads(kThreads);
    BFImageBufferPtr const source = scene(width, height);
    cv::Mat const in(height, width, CV_32FC3, source->data, size_t(source->rowStride));
    cv::Matx33f const toLcc(0.3f, 0.5f, 0.2f, -0.1875f, -0.3125f, 0.5f, 0.5f, -0.3571429f, -0.1428571f);
    cv::Matx33f const back = toLcc.inv();
    cv::Mat codes, lcc, rgb, out;
    for (auto _ : state)
    {
        cv::log(in, codes);
        cv::transform(codes, lcc, toLcc);
        cv::transform(lcc, rgb, back);
        cv::exp(rgb, out);
        benchmark::DoNotOptimize(out.data);
    }
}

void analysis(benchmark::State& state)
{
    BFImageBufferPtr const preview = scene(2048, 1365);
    AutoSettings settings;
    for (auto _ : state)
    {
        AutoAnalysis a;
        if (!a.analyze(preview, CaptureInfo(), settings))
            state.SkipWithError("analysis failed");
    }
}

} // namespace

BENCHMARK_CAPTURE(toneStep, preview_2048, 2048, 1365)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(reference, opencv_preview_2048, 2048, 1365)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(toneStep, full_24mp, 6000, 4000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(reference, opencv_full_24mp, 6000, 4000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(analysis)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
