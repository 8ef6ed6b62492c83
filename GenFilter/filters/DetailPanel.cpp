#include "DetailPanel.h"
#include "ColorManager.h"

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "DenoiseMarginTask.h"
#include "DenoisePlanePool.h"
#include "DenoiseTask.h"
#include "DetailPanelSharpenTask.h"
#include "DetailSharpenSettings.h"
#include "DummyProgressUpdateSink.h"
#include "EditValue.h"
#include "FastGaussianBlur.h"
#include "MakeTileTasks.h"
#include "MediaParams.h"
#include "RenderParameters.h"
#include "RenderStage.h"
#include "StageImagePool.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

int DetailPanelDisplayKey(MediaParams const& params)
{
    switch (params.displayParams().displayMode())
    {
    case 2048:
        return kSharpenMaskPreview;
    case 4096:
        return kSharpenRadiusPreview;
    case 8192:
        return kSharpenAmountPreview;
    default:
        return 0;
    }
}

int DetailPanelPreviewMode(MediaParams const& params)
{
    int const key = DetailPanelDisplayKey(params);
    return key != 0 && params.displayParams().layerToShow() == params.currentLayerIndex() ? key : 0;
}

int SharpenMargin(MediaParams const& params)
{
    double const radius = std::clamp(EditValue::readDouble(params, fourCharCode("CFdr")), 0.5, 5.0);
    return FastGaussianBlur::tapCount(float(radius));
}

bool DetailPanelIsActive(RenderParameters const& parameters, bool rawFlag)
{
    MediaParams const& params = *parameters.params;
    if (EditValue::readBool(params, fourCharCode("CFnr")) && EditValue::readInt(params, fourCharCode("CFtp")) == 2 &&
        (EditValue::readInt(params, fourCharCode("CFds")) > 0 || ColorNoiseAmount(params, rawFlag) > 1e-6f))
        return true;
    if (EditValue::readBool(params, fourCharCode("CFsh")) && EditValue::readInt(params, fourCharCode("CFdg")) > 0)
        return true;
    return DetailPanelPreviewMode(params) == kSharpenAmountPreview;
}

IntRect DetailPanelRequiredArea(IntRect const& outputArea, RenderParameters const& parameters, bool)
{
    return outputArea.Expanded(SharpenMargin(*parameters.params) + kDetailMargin);
}

namespace {

template <typename Task>
std::vector<std::shared_ptr<RenderStageTask>> MakeDetailTasks(int stripCount, RenderParameters& parameters,
                                                              BFImageBuffer& image, RenderStage* stage)
{
    return MakeTileTasks<Task>(stripCount, &parameters, &image, stage);
}

}  // namespace

std::vector<IntRect> DenoiseTiles(int stripCount, IntRect const& area)
{
    std::vector<IntRect> tiles;
    for (IntRect const& strip : area.DivideIntoSquares(unsigned(std::max(stripCount, 1))))
    {
        if (strip.IsEmpty())
            continue;
        int64_t const pixels = int64_t(strip.Width()) * int64_t(strip.Height());
        int64_t const wanted = std::min<int64_t>((pixels + kDenoiseTilePixels - 1) / kDenoiseTilePixels, 4096);
        if (wanted <= 1)
        {
            tiles.push_back(strip);
            continue;
        }
        // A grid of columns x rows as near square as the strip allows.
        int columns = std::max(1, int(std::lround(std::sqrt(double(wanted) * strip.Width() / strip.Height()))));
        columns = int(std::min<int64_t>({int64_t(columns), wanted, int64_t(std::max(1, strip.Width() / 2))}));
        int rows = int(std::min<int64_t>((wanted + columns - 1) / columns, std::max(1, strip.Height() / 2)));
        rows = std::max(rows, 1);
        // Edges an even number of pixels into the strip.
        auto edge = [](int start, int length, int i, int parts) {
            return i == parts ? start + length : start + 2 * int(int64_t(length) * i / (2 * int64_t(parts)));
        };
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c)
            {
                IntRect const tile(edge(strip.left, strip.Width(), c, columns), edge(strip.top, strip.Height(), r, rows),
                                   edge(strip.left, strip.Width(), c + 1, columns),
                                   edge(strip.top, strip.Height(), r + 1, rows));
                if (!tile.IsEmpty())
                    tiles.push_back(tile);
            }
    }
    return tiles;
}

std::vector<std::shared_ptr<RenderStageTask>> MakeDenoiseTasks(int stripCount, RenderParameters& parameters,
                                                               BFImageBuffer& image, RenderStage* stage)
{
    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    if (image.area.IsEmpty())
        return tasks;
    std::vector<IntRect> const tiles = DenoiseTiles(stripCount, image.area);
    for (IntRect const& tile : tiles)
    {
        auto task = std::make_shared<DenoiseTask>(stage, &parameters);
        task->tileCount = int(tiles.size());
        task->tile = std::make_shared<BFImageBuffer>(image, tile);
        task->tileIndex = int(tasks.size());
        tasks.push_back(task);
    }
    return tasks;
}

std::vector<std::shared_ptr<RenderStageTask>> MakeSharpenTasks(int stripCount, RenderParameters& parameters,
                                                               BFImageBuffer& image, RenderStage* stage)
{
    return MakeDetailTasks<DetailPanelSharpenTask>(stripCount, parameters, image, stage);
}

bool SharpensStraightFromInput(RenderParameters const& parameters, bool rawFlag)
{
    MediaParams const& params = *parameters.params;
    bool const reduces = EditValue::readBool(params, fourCharCode("CFnr")) &&
                         EditValue::readInt(params, fourCharCode("CFtp")) == 2;
    DenoiseParameters const settings = DenoiseSettingsFor(parameters, rawFlag);
    if (reduces && settings.lumaAmount + settings.chromaAmount > 0.0f)
        return false;
    DetailSharpenSettings const sharpen = DetailSharpenSettings::Read(params);
    return DetailPanelPreviewMode(params) == 0 && sharpen.enabled && sharpen.amount > 0.0f;
}

namespace {

// Runs one task a tile that takes that tile's margins into *margins, all
// side by side; they are all taken before the caller writes any tile.
BFResult TakeMargins(RenderStage* stage, RenderParameters& parameters, BFImageBuffer const& image,
                     std::vector<std::pair<IntRect, SharpenMargins*>> const& tiles, int depth, bool lumaOnly,
                     ActiveItemRenderCacheInterface& cache)
{
    std::vector<std::shared_ptr<RenderStageTask>> takers;
    takers.reserve(tiles.size());
    for (auto const& [tile, margins] : tiles)
    {
        auto taker = std::make_shared<DenoiseMarginTask>(stage, &parameters);
        taker->image = &image;
        taker->tile = tile;
        taker->depth = depth;
        taker->lumaOnly = lumaOnly;
        taker->margins = margins;
        takers.push_back(std::move(taker));
    }
    return RenderStage::ProcessTasks(std::make_shared<DummyProgressUpdateSink>(), cache, takers);
}

// The sharpening pass alone: each tile converts its own part of the input
// (cut to the area the denoised image would have covered), which gives the
// same working images as the copy of the denoised image would.
BFResult RunSharpenPass(RenderStage* stage, RenderParameters& parameters, bool rawFlag, IntRect const& inputArea,
                        std::shared_ptr<ProgressUpdateSink> progress, ActiveItemRenderCacheInterface& cache)
{
    BFImageBuffer& output = *parameters.currentOutput;
    // An output that is the input itself is written tile by tile, the
    // margins around every tile copied before any tile is written.
    bool const inPlace = parameters.currentInput->data == output.data;
    if (inPlace && !(output.area == inputArea && parameters.currentInput->area == inputArea))
        return BFResult(BFResult::kFailure);
    std::vector<std::shared_ptr<RenderStageTask>> tasks =
        MakeSharpenTasks(parameters.taskCount, parameters, output, stage);
    int const m = SharpenReadMargin();
    BFImageBuffer const& input = *parameters.currentInput;
    for (auto& task : tasks)
    {
        auto* sharpen = static_cast<DetailPanelSharpenTask*>(task.get());
        sharpen->rawFlag = rawFlag;
        sharpen->rgbInputArea = inputArea;
        if (!inPlace)
            continue;
        sharpen->inPlace = true;
        sharpen->margins = SampleMarginsAround(input, sharpen->tile->area, m);
    }
    return RenderStage::ProcessTasks(progress, cache, tasks);
}

// Noise reduction and sharpening of an image the run alone holds, over
// itself and without a denoised copy: the output is the input, a whole float
// RGB image without alpha, and the plain sharpening or none follows (no
// preview).
bool DenoisesInPlace(RenderParameters const& parameters, IntRect const& denoisedArea)
{
    BFImageBuffer const& input = *parameters.currentInput;
    BFImageBuffer const& output = *parameters.currentOutput;
    return input.data == output.data && input.area == denoisedArea && output.area == denoisedArea &&
           !input.organization.hasAlpha && input.organization.totalChannels == 3 && !input.IsPlanar() &&
           DetailPanelPreviewMode(*parameters.params) == 0;
}

// Each denoise tile reads its own samples and copies of those around it
// taken before any tile was written, and writes its Y, U, V over its own
// samples; the sharpening then reads them the same way and writes RGB.
BFResult DenoiseAndSharpenInPlace(RenderStage* stage, RenderParameters& parameters, bool rawFlag,
                                  std::vector<float> const* levels, std::shared_ptr<ProgressUpdateSink> progress,
                                  ActiveItemRenderCacheInterface& cache)
{
    BFImageBuffer& image = *parameters.currentInput;
    BFResult result(BFResult::kSuccess);
    {
        // The tiles' planes and working images go with the pass.
        DenoisePlanePool planes;
        StageImagePool workImages;
        std::vector<std::shared_ptr<RenderStageTask>> tasks =
            MakeDenoiseTasks(parameters.taskCount, parameters, image, stage);
        // The margins are taken by tasks of their own, all of them before
        // any tile is written.
        std::vector<std::pair<IntRect, SharpenMargins*>> tiles;
        for (auto& task : tasks)
        {
            auto* denoise = static_cast<DenoiseTask*>(task.get());
            denoise->rawFlag = rawFlag;
            denoise->levels = levels;
            denoise->inPlace = true;
            denoise->planePool = &planes;
            denoise->workPool = &workImages;
            tiles.emplace_back(denoise->tile->area, &denoise->margins);
        }
        result = TakeMargins(stage, parameters, image, tiles, kDetailMargin, DenoisesLumaOnly(parameters, rawFlag),
                             cache);
        if (result.code == BFResult::kSuccess)
            result = RenderStage::ProcessTasks(progress, cache, tasks);
    }
    if (result.code != BFResult::kSuccess)
        return result;
    std::vector<std::shared_ptr<RenderStageTask>> tasks =
        MakeSharpenTasks(parameters.taskCount, parameters, image, stage);
    // Without sharpening each tile turns its own Y, U, V back into R, G, B
    // and reads nothing around it: no margins are needed.
    DetailSharpenSettings const sharpen = DetailSharpenSettings::Read(*parameters.params);
    if (!sharpen.enabled || !(sharpen.amount > 0.0f))
    {
        for (auto& task : tasks)
            static_cast<DetailPanelSharpenTask*>(task.get())->rawFlag = rawFlag;
        return RenderStage::ProcessTasks(progress, cache, tasks);
    }
    std::vector<std::pair<IntRect, SharpenMargins*>> tiles;
    for (auto& task : tasks)
    {
        auto* sharpen = static_cast<DetailPanelSharpenTask*>(task.get());
        sharpen->rawFlag = rawFlag;
        sharpen->inPlace = true;
        sharpen->yuvImage = true;
        tiles.emplace_back(sharpen->tile->area, &sharpen->margins);
    }
    result = TakeMargins(stage, parameters, image, tiles, SharpenReadMargin(), false, cache);
    if (result.code != BFResult::kSuccess)
        return result;
    return RenderStage::ProcessTasks(progress, cache, tasks);
}

// The ordinary route: noise reduction into a denoised copy, then the
// sharpening from that copy into the output.
BFResult DenoiseThenSharpen(RenderStage* stage, RenderParameters& parameters, bool rawFlag,
                            PixelOrganization const& org, IntRect const& denoisedArea,
                            std::vector<float> const* levels, std::shared_ptr<ProgressUpdateSink> progress,
                            ActiveItemRenderCacheInterface& cache)
{
    auto denoised = std::make_shared<BFImageBuffer>(org, denoisedArea, parameters.currentInput->bytesPerSample);

    std::vector<std::shared_ptr<RenderStageTask>> tasks =
        MakeDenoiseTasks(parameters.taskCount, parameters, *denoised, stage);
    BFResult result(BFResult::kSuccess);
    {
        DenoisePlanePool planes;
        for (auto& task : tasks)
        {
            auto* denoise = static_cast<DenoiseTask*>(task.get());
            denoise->rawFlag = rawFlag;
            denoise->levels = levels;
            denoise->planePool = &planes;
        }
        result = RenderStage::ProcessTasks(progress, cache, tasks);
        tasks.clear();
    }
    if (result.code != BFResult::kSuccess)
        return result;

    std::shared_ptr<BFImageBuffer> const kept = parameters.currentInput;
    parameters.currentInput = denoised;
    try
    {
        tasks = MakeSharpenTasks(parameters.taskCount, parameters, *parameters.currentOutput, stage);
        for (auto& task : tasks)
            static_cast<DetailPanelSharpenTask*>(task.get())->rawFlag = rawFlag;
        result = RenderStage::ProcessTasks(progress, cache, tasks);
    }
    catch (...)
    {
        parameters.currentInput = kept;
        throw;
    }
    parameters.currentInput = kept;

    return result;
}

}  // namespace

BFResult RunDetailPanel(RenderStage* stage, RenderParameters& parameters, bool rawFlag,
                        std::vector<float> const* levels, std::shared_ptr<ProgressUpdateSink> progress,
                        ActiveItemRenderCacheInterface& cache)
{
    // The step converts float RGB only; anything else would leave the
    // denoised image unwritten.
    if (!parameters.currentInput || !parameters.currentOutput || parameters.currentInput->bytesPerSample != 4 ||
        parameters.currentInput->organization.totalChannels < 3 || parameters.currentOutput->bytesPerSample != 4)
        return BFResult(BFResult::kFailure);
    BFImageBuffer const& source = *parameters.currentInput;
    int const margin = SharpenMargin(*parameters.params);

    PixelOrganization org = source.organization;
    org.hasAlpha = false;
    org.totalChannels = org.colorChannels;
    org.iccProfile.reset();
    org.auxData.clear();
    IntRect const denoisedArea = parameters.currentOutput->area.Expanded(margin).Intersection(source.area);
    BFResult result(BFResult::kSuccess);
    if (SharpensStraightFromInput(parameters, rawFlag))
        result = RunSharpenPass(stage, parameters, rawFlag, denoisedArea, progress, cache);
    else if (DenoisesInPlace(parameters, denoisedArea))
        result = DenoiseAndSharpenInPlace(stage, parameters, rawFlag, levels, progress, cache);
    else
        result = DenoiseThenSharpen(stage, parameters, rawFlag, org, denoisedArea, levels, progress, cache);

    // Whichever route ran, a radius or masking preview is grey ProPhoto.
    int const key = DetailPanelDisplayKey(*parameters.params);
    if (result.code == BFResult::kSuccess && (key == kSharpenRadiusPreview || key == kSharpenMaskPreview))
        parameters.currentOutput->organization.SetColorSpace(ColorManager::kProPhotoRGB);
    return result;
}
