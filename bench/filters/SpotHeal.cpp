// One spot healed on a 24-megapixel float RGB image (6000 x 4000) by the spot
// fix stage on 8 tasks, for spots of 100 and 300 pixels across, beside
// OpenCV's Poisson seamless clone of the same patch (8-bit, as it takes)
// and a plain clone of it through the mask.

#include <benchmark/benchmark.h>

#include <opencv2/core.hpp>
#include <opencv2/photo.hpp>

#include <cmath>
#include <random>

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "BrushStroke.h"
#include "DummyAbortTester.h"
#include "EditParameterKeys.h"
#include "MediaParams.h"
#include "RenderParameters.h"
#include "SpotFixInfoList.h"
#include "SpotFixStage.h"

namespace
{

IntRect const kImage(0, 0, 6000, 4000);
int const kTasks = 8;

std::shared_ptr<BFImageBuffer> Scene()
{
    static std::shared_ptr<BFImageBuffer> image = [] {
        auto b = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), kImage, 4);
        std::mt19937 random(5);
        for (int y = 0; y < kImage.bottom; ++y)
            for (int x = 0; x < kImage.right; ++x)
                for (int c = 0; c < 3; ++c)
                    *TypedSample<float>(*b, x, y, c) =
                        float(0.5 + 0.3 * std::sin(x * 0.01 + c) * std::cos(y * 0.013) + 0.05 * (random() % 100) / 100.0);
        return b;
    }();
    return image;
}

void RegisterTypes()
{
    static bool const done = [] {
        SpotFixInfoList::registerMetaTypes();
        return true;
    }();
    (void)done;
}

double DiameterFraction(int pixels)
{
    return double(pixels) / std::sqrt(6000.0 * 6000.0 + 4000.0 * 4000.0);
}

// One spot of the given diameter on the 24 MP scene, fixed by the stage with
// the given blend.
void RunSpotFixStage(benchmark::State& state, SpotFixInfo::Blend blend)
{
    RegisterTypes();
    BrushStroke stroke(QPolygonF({QPointF(0.5, 0.5)}));
    stroke.setWidth(DiameterFraction(int(state.range(0))));
    stroke.setFeathering(50);
    stroke.setPressure(100);
    SpotFixInfo spot;
    spot.setBrushStroke(stroke);
    QRectF const box = stroke.boundingRect(kImage);
    spot.setSources({QPointF((box.left() + 700) / 6000.0, (box.top() + 300) / 4000.0)});
    spot.setBlend(blend);
    MediaParams params;
    params.setValue(EditKey::SpotHeal, QVariant::fromValue(SpotFixInfoList{spot}));
    DummyAbortTester never;
    ActiveItemRenderCacheInterface cache;
    Scene();
    for (auto _ : state)
    {
        RenderParameters p;
        p.params = &params;
        p.abortTester = &never;
        p.taskCount = kTasks;
        p.orientedArea = p.fullSourceArea = p.inputArea = p.stageOutputArea = kImage;
        p.currentInput = Scene();
        // The output starts as the input, as the stage after a cached
        // result does; only the spot's pixels are worked on.
        p.currentOutput = std::make_shared<BFImageBuffer>(*Scene());
        SpotFixStage stage(nullptr, 0);
        std::shared_ptr<ActiveImageCacheEntry> entry;
        stage.LoadFromCache(cache, p, kImage, entry);
        benchmark::DoNotOptimize(stage.Process(p, nullptr, cache));
    }
}

void BM_SpotFixStageHeal(benchmark::State& state)
{
    RunSpotFixStage(state, SpotFixInfo::Heal);
}
BENCHMARK(BM_SpotFixStageHeal)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: OpenCV's seamless clone of the same patch into an 8-bit
// copy of the image region around the spot.
void BM_OpenCvSeamlessClone(benchmark::State& state)
{
    int const d = int(state.range(0)) + int(state.range(0)) / 2;
    cv::Mat region(d * 3, d * 3, CV_8UC3);
    cv::randu(region, 0, 255);
    cv::Mat const patch = region(cv::Rect(0, 0, d, d)).clone();
    cv::Mat mask(d, d, CV_8UC1, cv::Scalar(0));
    cv::circle(mask, cv::Point(d / 2, d / 2), int(state.range(0)) / 2, cv::Scalar(255), -1);
    cv::setNumThreads(kTasks);
    for (auto _ : state)
    {
        cv::Mat out;
        cv::seamlessClone(patch, region, mask, cv::Point(d * 3 / 2, d * 3 / 2), out, cv::NORMAL_CLONE);
        benchmark::DoNotOptimize(out.data);
    }
}
BENCHMARK(BM_OpenCvSeamlessClone)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SpotFixStageClone(benchmark::State& state)
{
    RunSpotFixStage(state, SpotFixInfo::Clone);
}
BENCHMARK(BM_SpotFixStageClone)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
