// The full edit of a preview-sized image (2048 x 1365, 8-bit sRGB in, 16-bit
// ProPhoto RGB out, default edit, eight strips), beside two references in
// the same run: the pipeline's two ends alone (unpack and pack), and one
// direct colour conversion of the same pixels into the same output. Also the
// statistics run that precedes every full edit.

#include <benchmark/benchmark.h>

#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ComputeBasicStatisticsPipeline.h"
#include "EditParameterTable.h"
#include "LumivaneRenderPipeline.h"
#include "MediaParams.h"
#include "PipelineRunRequest.h"
#include "PixelOrganization.h"
#include "RunPipelineInBlocks.h"
#include "UnpackPackPipeline.h"

#include <QThreadPool>

namespace
{

// Each benchmark converts one shared 8-bit source into a 16-bit destination of its own. The three
// pipelines go through Run with the same request and differ only in the pipeline they make, so
// their times can be set side by side; the direct conversion calls the colour manager without a
// pipeline. Source must be called before any pipeline runs, because its first call also registers
// the edit parameters and sizes the thread pool.
IntRect const kArea(0, 0, 2048, 1365);
// Serves both as the strip count in the request and as the limit of the global thread pool, so
// each strip can have a thread.
constexpr int kStrips = 8;

BFImageBufferPtr const& Source()
{
    static BFImageBufferPtr const image = [] {
        registerEditParameters();
        QThreadPool::globalInstance()->setMaxThreadCount(kStrips);
        PixelOrganization organization(ColorModelRGB, 3, false);
        organization.SetColorSpace(ColorManager::kSRGB);
        auto img = std::make_shared<BFImageBuffer>(organization, kArea, 1, false);
        // A repeating ramp with the channels 50 apart, so the pixels are not grey. At x 40, y 0
        // the first channel is 280 % 256 = 24.
        for (int y = 0; y < kArea.bottom; ++y)
            for (int x = 0; x < kArea.right; ++x)
                for (int c = 0; c < 3; ++c)
                    *TypedSample<unsigned char>(*img, x, y, c) = static_cast<unsigned char>((x * 7 + y * 3 + c * 50) % 256);
        return img;
    }();
    return image;
}

BFImageBufferPtr Destination()
{
    PixelOrganization organization(ColorModelRGB, 3, false);
    organization.SetColorSpace(ColorManager::kProPhotoRGB);
    auto image = std::make_shared<BFImageBuffer>(organization, kArea, 2, false);
    // Full scale is 32768 here, not 65535. The direct conversion passes the same number to its
    // transform, so both write the same range.
    image->maxValue = 32768;
    return image;
}

void Run(benchmark::State& state, const std::function<std::shared_ptr<RenderPipeline>()>& make)
{
    BFImageBufferPtr const& source = Source();
    BFImageBufferPtr const destination = Destination();
    MediaParams const params;
    for (auto _ : state)
    {
        PipelineRunRequest request(nullptr, 1, 0, nullptr, kStrips, params, false, false, true, kArea, kArea, kArea,
                                   kArea, 1, 0, source, nullptr, destination, nullptr);
        // A new pipeline each round, so its construction is part of the measured time, while the
        // destination is reused.
        std::shared_ptr<RenderPipeline> pipeline = make();
        if (RunPipelineInBlocks(request, pipeline) != 0)
            state.SkipWithError("render failed");
        benchmark::DoNotOptimize(destination->data);
    }
    // Counts pixels: 2048 x 1365 = 2,795,520 a round.
    state.SetItemsProcessed(state.iterations() * int64_t(kArea.Width()) * kArea.Height());
}

void BM_FullEdit(benchmark::State& state)
{
    Run(state, [] { return std::make_shared<LumivaneRenderPipeline>(0); });
}

void BM_UnpackAndPackOnly(benchmark::State& state)
{
    Run(state, [] { return std::make_shared<UnpackPackPipeline>(); });
}

void BM_Statistics(benchmark::State& state)
{
    Run(state, [] { return std::make_shared<ComputeBasicStatisticsPipeline>(); });
}

void BM_DirectConversion(benchmark::State& state)
{
    BFImageBufferPtr const& source = Source();
    BFImageBufferPtr const destination = Destination();
    ColorManager& manager = ColorManager::instance();
    // Made once before the loop, so only the conversion is timed. The pairs 1, 255 and 2, 32768
    // repeat the sample size and maximum of the two buffers.
    ColorManager::ColorTransformPtr const transform = manager.getColorTransform(
        manager.profileFor(source->organization), 1, 255, false, manager.standardProfile(ColorManager::kProPhotoRGB),
        2, 32768, false, 0, true);
    for (auto _ : state)
    {
        ColorManager::transformImage(transform, *source, *destination);
        benchmark::DoNotOptimize(destination->data);
    }
    state.SetItemsProcessed(state.iterations() * int64_t(kArea.Width()) * kArea.Height());
}

}  // namespace

// Wall-clock time, because the strips may run on pool threads whose work the main thread's CPU
// time would not show.
BENCHMARK(BM_FullEdit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_UnpackAndPackOnly)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Statistics)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DirectConversion)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
