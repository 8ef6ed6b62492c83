// Layers with masks.
//
// A 24 MP image (6000 x 4000, 8-bit sRGB in, 16-bit ProPhoto out, eight
// tasks) through the full edit with three adjustment layers masked by a brush
// stroke, a radial region and a planar gradient, beside the same edit whose
// layers have no masks (each layer covers the image at full strength, so no
// base, mask or blend is made). Peak memory is reported as a counter.
//
// Then the mask stage of a 2048 x 1365 preview after one new brush stroke,
// extended from the cached mask, beside rebuilding the same mask from
// nothing. Goal: the incremental update under 50 ms.

#include <benchmark/benchmark.h>

#include "BFImageBuffer.h"
#include "BrushStroke.h"
#include "ColorManager.h"
#include "EditParameterKeys.h"
#include "EditParameterTable.h"
#include "FourCharCode.h"
#include "LumivaneRenderPipeline.h"
#include "MaskGenerationStage.h"
#include "MediaParams.h"
#include "MemoryRenderCache.h"
#include "NeverAbort.h"
#include "PeakMemory.h"
#include "PipelineRunRequest.h"
#include "PlanarRegion.h"
#include "PreviewMaskStage.h"
#include "ProgressUpdateSink.h"
#include "RadialRegion.h"
#include "RenderParameters.h"
#include "RunPipelineInBlocks.h"
#include "StrokeList.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <cmath>
#include <cstdio>

namespace
{

IntRect const kLarge(0, 0, 6000, 4000);
IntRect const kPreview(0, 0, 2048, 1365);
constexpr int kTasks = 8;

BFImageBufferPtr const& Source()
{
    static BFImageBufferPtr const image = [] {
        PixelOrganization organization(ColorModelRGB, 3, false);
        organization.SetColorSpace(ColorManager::kSRGB);
        auto img = std::make_shared<BFImageBuffer>(organization, kLarge, 1, false);
        for (int y = 0; y < kLarge.bottom; ++y)
            for (int x = 0; x < kLarge.right; ++x)
                for (int c = 0; c < 3; ++c)
                    *TypedSample<unsigned char>(*img, x, y, c) =
                        static_cast<unsigned char>(128 + 90 * std::sin(x * 0.002 * (c + 1) + y * 0.003));
        return img;
    }();
    return image;
}

BrushStroke Stroke(double y, int points, double width = 0.03)
{
    QPolygonF line;
    for (int i = 0; i < points; ++i)
        line << QPointF(0.1 + 0.8 * i / std::max(1, points - 1), y + 0.05 * std::sin(i * 0.3));
    BrushStroke stroke(line);
    stroke.setWidth(width);
    stroke.setFeathering(60);
    stroke.setPressure(80);
    return stroke;
}

MediaParams ThreeLayers(bool masked)
{
    MediaParams edit;
    RadialRegion radial;
    radial.radiusX = 0.25f;
    radial.radiusY = 0.15f;
    PlanarRegion gradient;
    gradient.setAngle(0.3f);
    StrokeList masks[3] = {StrokeList(false), StrokeList(false), StrokeList(false)};
    masks[0].addStroke(Stroke(0.3, 60));
    masks[1].addStroke(radial);
    masks[2].addStroke(gradient);
    for (int i = 0; i < 3; ++i)
    {
        edit.appendLayer();
        int const layer = edit.layerCount() - 1;
        edit.setValue(layer, fourCharCode("CFex"), 0.3 * (i + 1));
        edit.setValue(layer, fourCharCode("CFbc"), 10 * i);
        if (masked)
            edit.setValue(layer, EditKey::BrushStrokes, QVariant::fromValue(masks[i]));
    }
    edit.setCurrentLayer(0);
    return edit;
}

void BM_FullEdit(benchmark::State& state, bool masked)
{
    BFImageBufferPtr const& source = Source();
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(ColorManager::kProPhotoRGB);
    auto destination = std::make_shared<BFImageBuffer>(organization, kLarge, 2, false);
    destination->maxValue = 32768;
    MediaParams const edit = ThreeLayers(masked);
    resetPeakMemory();
    for (auto _ : state)
    {
        PipelineRunRequest request(nullptr, 1, 0, nullptr, kTasks, edit, false, false, true, kLarge, kLarge, kLarge,
                                   kLarge, 1, 0, source, nullptr, destination, nullptr);
        std::shared_ptr<RenderPipeline> pipeline = std::make_shared<LumivaneRenderPipeline>(0);
        if (RunPipelineInBlocks(request, pipeline) != 0)
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(destination->data);
    }
    state.counters["peak_MB"] = peakMemoryMB();
}

void BM_ThreeMaskedLayers(benchmark::State& state)
{
    BM_FullEdit(state, true);
}

void BM_ThreeLayersWithoutMasks(benchmark::State& state)
{
    BM_FullEdit(state, false);
}

// One mask stage of layer 0 over the preview, with its own cache.
struct PreviewMask : PreviewMaskStage
{
    PreviewMask() : PreviewMaskStage(kPreview, kTasks) {}
};

// Twelve strokes painted, then a thirteenth of 40 points.
StrokeList Painted(bool withNewStroke)
{
    StrokeList list(false);
    for (int i = 0; i < 12; ++i)
        list.addStroke(Stroke(0.05 + 0.07 * i, 40, 0.04));
    if (withNewStroke)
        list.addStroke(Stroke(0.5, 40, 0.04));
    return list;
}

void BM_MaskAfterOneNewStroke_Incremental(benchmark::State& state)
{
    PreviewMask mask;
    StrokeList const before = Painted(false);
    StrokeList const after = Painted(true);
    for (auto _ : state)
    {
        state.PauseTiming();
        mask.cache.entries.clear();
        mask.render(before, true);
        state.ResumeTiming();
        mask.render(after, true);
        benchmark::DoNotOptimize(mask.pipeline.layerMask);
    }
    if (mask.stage.startOver)
        state.SkipWithError("the mask was not extended");
}

void BM_MaskAfterOneNewStroke_Rebuilt(benchmark::State& state)
{
    PreviewMask mask;
    StrokeList const after = Painted(true);
    for (auto _ : state)
    {
        mask.render(after, false);
        benchmark::DoNotOptimize(mask.pipeline.layerMask);
    }
}

}  // namespace

BENCHMARK(BM_ThreeMaskedLayers)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ThreeLayersWithoutMasks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_MaskAfterOneNewStroke_Incremental)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_MaskAfterOneNewStroke_Rebuilt)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    registerEditParameters();
    QThreadPool::globalInstance()->setMaxThreadCount(kTasks);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
