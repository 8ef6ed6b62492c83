/*
 * Turns an edit into an ordered list of render stages and answers the questions a renderer asks
 * about that list: block size, input area, where cached results let a render begin, and the grain
 * seed. BuildStages clears the shared layer images, then adds an unpack stage, a group of stages
 * per layer and a pack stage, changed by the display mode. Those stages later hand the base image
 * and the mask to each other through the pipeline's members, so the order of the list is part of
 * the result. FindCachedStartStage and MaskStagesToRender work on the finished list and return
 * positions in it, which hold only until the next BuildStages.
 */
#include "LumivaneRenderPipeline.h"

#include "ActiveItemRenderCacheInterface.h"
#include "BFImageBuffer.h"
#include "BasicPanelStage.h"
#include "BlurRenderStage.h"
#include "BlockSizeForMemory.h"
#include "ClipWarningStage.h"
#include "ColorOverlayStage.h"
#include "DefringeStage.h"
#include "EditParameterKeys.h"
#include "EditValue.h"
#include "FilterHost.h"
#include "FourCharCode.h"
#include "GenerateBaseLayerStage.h"
#include "IsLayerMaskEmpty.h"
#include "LayerBlenderStage.h"
#include "MaskGenerationStage.h"
#include "SetLayerImageMaskStage.h"
#include "ShowLayerMaskStage.h"
#include "LumivaneRenderStage.h"
#include "MediaParams.h"
#include "PackStage.h"
#include "PerspectiveCorrectionStage.h"
#include "RenderParameters.h"
#include "RenderStage.h"
#include "ShadowsHighlightsBasicPanelStage.h"
#include "SpotFixStage.h"
#include "TempTintDetailStage.h"
#include "TransformParameters.h"
#include "TransformStage.h"
#include "UnpackStage.h"

#include <QSettings>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {
constexpr int kBlurPreview = fourCharCode("BKpd");
constexpr int kLayerMask = fourCharCode("LyMk");
constexpr int kColorRange = fourCharCode("PVce");
constexpr int kSharpenAmount = fourCharCode("PVsa");
constexpr int kSharpenMask = fourCharCode("PVsm");
constexpr int kSharpenRadius = fourCharCode("PVsr");

bool isOneOf(int code, std::initializer_list<int> codes)
{
    for (int c : codes)
        if (code == c)
            return true;
    return false;
}

// Three display codes share the shortened chain that BuildStages makes for the shown layer;
// another sharpening display has to be listed here to get it too.
bool isSharpeningDisplay(int code)
{
    return code == kSharpenAmount || code == kSharpenMask || code == kSharpenRadius;
}

// "None" is the text of an edit without transform.
bool hasTransformText(const MediaParams& params, int layer)
{
    QString const text = params.value(EditKey::Transform, layer).toString();
    return !text.isEmpty() && text != QLatin1String("None");
}

RenderStagePtr tempTintDetailStage(LumivaneRenderPipeline* pipeline, int layer)
{
    return std::make_shared<TempTintDetailStage>(pipeline, layer, false);
}

RenderStagePtr shadowsHighlightsBasicPanelStage(LumivaneRenderPipeline* pipeline, int layer)
{
    return std::make_shared<ShadowsHighlightsBasicPanelStage>(pipeline, layer);
}

RenderStagePtr basicPanelStage(LumivaneRenderPipeline* pipeline, int layer)
{
    return std::make_shared<BasicPanelStage>(pipeline, layer);
}

// The stages below belong to later parts of the program (layers and masks,
// perspective and bokeh). Until their classes
// exist a layer renders without them, as it does when their parameters are
// at defaults.
RenderStagePtr generateBaseLayerStage(LumivaneRenderPipeline* pipeline, int layer)
{
    return std::make_shared<GenerateBaseLayerStage>(pipeline, layer);
}
RenderStagePtr defringeStage(RenderPipeline* pipeline, int layer)
{
    return std::make_shared<DefringeStage>(pipeline, layer);
}
RenderStagePtr spotFixStage(RenderPipeline* pipeline)
{
    return std::make_shared<SpotFixStage>(pipeline, 0);
}
RenderStagePtr blurRenderStage(RenderPipeline* pipeline, int layer)
{
    return std::make_shared<BlurRenderStage>(pipeline, layer);
}
RenderStagePtr maskGenerationStage(LumivaneRenderPipeline* pipeline, int layer, const MediaParams&)
{
    return std::make_shared<MaskGenerationStage>(pipeline, layer);
}
RenderStagePtr perspectiveCorrectionStage(RenderPipeline* pipeline, int layer)
{
    return std::make_shared<PerspectiveCorrectionStage>(pipeline, layer);
}
RenderStagePtr transformStage(RenderPipeline* pipeline, int layer)
{
    return std::make_shared<TransformStage>(pipeline, layer);
}
RenderStagePtr setLayerImageMaskStage(LumivaneRenderPipeline* pipeline, int layer)
{
    return std::make_shared<SetLayerImageMaskStage>(pipeline, layer);
}
RenderStagePtr layerBlenderStage(LumivaneRenderPipeline* pipeline, int layer)
{
    return std::make_shared<LayerBlenderStage>(pipeline, layer);
}
RenderStagePtr showLayerMaskStage(LumivaneRenderPipeline* pipeline, const MediaParams& params)
{
    return std::make_shared<ShowLayerMaskStage>(pipeline, params.displayParams());
}

// An empty pointer is dropped here, so the loops over the list can use its stages without testing
// each one.
void append(std::vector<RenderStagePtr>& stages, RenderStagePtr stage)
{
    if (stage)
        stages.push_back(std::move(stage));
}

// Milliseconds since midnight, so 0 to 86399999; a clock that cannot be read gives 0.
int timeOfDaySeed()
{
    QTime const now = QTime::currentTime();
    return now.isValid() ? now.msecsSinceStartOfDay() : 0;
}
}  // namespace

// The seed is fixed here for the life of the pipeline, so repeated renders through one pipeline
// get the same grain. In plug-in server mode the seed argument is ignored.
LumivaneRenderPipeline::LumivaneRenderPipeline(int seed)
    : randomSeed(FilterHost::currentLaunchMode() == FilterHost::PluginServer ? timeOfDaySeed() : seed)
{
    cachedStartAllowed = true;
    resultStored = false;
}

LumivaneRenderPipeline::~LumivaneRenderPipeline() = default;

QStringList LumivaneRenderPipeline::stagesNotYetAvailable()
{
    return {};
}

void LumivaneRenderPipeline::BuildStages(const MediaParams& params, int kind)
{
    // The images and the mask left by the earlier list go together with its stages. A stage of the
    // new list would otherwise blend over a base or through a mask that belongs to another edit.
    ReleaseStages();
    baseImage.reset();
    layerMask.reset();
    layerMaskArea = IntRect();
    layerMaskOutsideCovered = false;
    colorReferenceImage.reset();
    maskShownLayer = -1;
    int const mode = params.value(EditKey::DisplayMode).toInt();
    int const layerToShow = params.value(EditKey::LayerToShow).toInt();
    int shownLayer = -1;

    // The blur preview needs just the current layer's blur stage and the pack stage. It has no
    // unpack stage, so it returns before the working space is chosen.
    if (mode == kBlurPreview)
    {
        append(stages, blurRenderStage(this, params.currentLayerIndex()));
        stages.push_back(std::make_shared<PackStage>(this));
        NumberStages();
        return;
    }
    // These codes leave shownLayer at -1, so no layer is shortened and the whole edit is rendered.
    // For five of them a clip warning stage is added after the loop; "BKpp" and "PVit" get no
    // additional stage.
    if (isOneOf(mode, {fourCharCode("BKpp"), fourCharCode("PVbo"), fourCharCode("PVit"), fourCharCode("PVob"),
                        fourCharCode("PVow"), fourCharCode("PVsb"), fourCharCode("PVsw")}))
    {
        resultStored = false;
    }
    else if (mode == kColorRange || isSharpeningDisplay(mode))
    {
        resultStored = false;
        shownLayer = layerToShow;
    }
    else
    {
        // Mask and layer displays render everything afresh.
        resultStored = true;
        // An index that matches no layer, such as -1, leaves every group whole. A matching one
        // shortens that layer's group below unless the mask display is on.
        shownLayer = layerToShow;
    }

    stages.push_back(std::make_shared<UnpackStage>(this));
    for (int i = 0; i < params.layerCount(); ++i)
    {
        append(stages, generateBaseLayerStage(this, i));
        // The shown layer stops early, so the display works on what lies before its look. The mask
        // display is excepted because its mask comes out of the layer's full group.
        if (i == shownLayer && mode != kLayerMask)
        {
            if (isSharpeningDisplay(mode))
            {
                // Here the mask stage comes before the tone stages, while in a full group it
                // follows the film look.
                append(stages, maskGenerationStage(this, i, params));
                // A layer whose mask covers nothing shows the layer's base as it is.
                if (!IsLayerMaskEmpty(i, params))
                {
                    append(stages, tempTintDetailStage(this, i));
                    if (params.processEngineVersion(-1) <= 2)
                        append(stages, shadowsHighlightsBasicPanelStage(this, i));
                    append(stages, basicPanelStage(this, i));
                }
                if (params.processEngineVersion(i) <= 3)
                    append(stages, perspectiveCorrectionStage(this, i));
                // A layer with a transform text gets the transform stage in place of the blender,
                // never both; the full group below makes the same choice.
                if (hasTransformText(params, i))
                    append(stages, transformStage(this, i));
                else
                    append(stages, layerBlenderStage(this, i));
            }
            else if (i == 0 && params.processEngineVersion(0) <= 3)
            {
                // Layer 0 keeps its perspective correction for engine versions up to 3 even where
                // its look is left out, as in the colour-range display.
                append(stages, perspectiveCorrectionStage(this, 0));
            }
            continue;
        }
        append(stages, tempTintDetailStage(this, i));
        // Engine versions 1 and 2 get the separate shadows and highlights stage ahead of the basic
        // panel; from version 3 on the basic panel stage stands alone.
        if (params.processEngineVersion(i) <= 2)
            append(stages, shadowsHighlightsBasicPanelStage(this, i));
        append(stages, basicPanelStage(this, i));
        append(stages, defringeStage(this, i));
        // Spot fixes belong to the edit as a whole, so their stage is added once, in the group of
        // layer 0 and before the blur and the film look.
        if (i == 0)
            append(stages, spotFixStage(this));
        append(stages, blurRenderStage(this, i));
        stages.push_back(std::make_shared<LumivaneRenderStage>(this, i));
        append(stages, maskGenerationStage(this, i, params));
        if (i == 0 && params.processEngineVersion(0) <= 3)
            append(stages, perspectiveCorrectionStage(this, 0));
        if (hasTransformText(params, i))
        {
            append(stages, transformStage(this, i));
        }
        else
        {
            // The image mask stage is added just for renders that deliver all the layers, and
            // ahead of the blender, which may release the layer's mask.
            if (kind == ActiveItemRenderCacheInterface::kRenderAllLayers)
                append(stages, setLayerImageMaskStage(this, i));
            append(stages, layerBlenderStage(this, i));
        }
        if (mode == kLayerMask && i == shownLayer)
        {
            // The mask display draws the mask the blending stage would release.
            maskShownLayer = i;
            append(stages, showLayerMaskStage(this, params));
        }
    }

    // The shown layer's group ended before its spot fix, so for layer 0 that stage is made up for
    // here, ahead of the overlay.
    if (mode == kColorRange && shownLayer >= 0)
    {
        if (shownLayer == 0)
            append(stages, spotFixStage(this));
        stages.push_back(std::make_shared<ColorOverlayStage>(this, shownLayer));
    }
    else if (isOneOf(mode, {fourCharCode("PVow"), fourCharCode("PVsw"), fourCharCode("PVsb"), fourCharCode("PVbo"),
                             fourCharCode("PVob")}))
    {
        stages.push_back(std::make_shared<ClipWarningStage>(this, mode, params.displayParams()));
    }
    stages.push_back(std::make_shared<PackStage>(this));
    // This looks at the stages that follow the unpack stage, so it has to wait until the list is
    // built.
    unpackIntoWorkingSpace(params);
    NumberStages();
}

// Chooses the colour space the unpack stage converts into by looking at the stage after it. With
// the list Unpack, GenerateBaseLayer, TempTintDetail the index moves from 1 to 2 and finds the
// white-balance stage. If that stage belongs to layer 0 and has work to do, the target is linear
// ProPhoto; in every other case it is plain ProPhoto.
void LumivaneRenderPipeline::unpackIntoWorkingSpace(const MediaParams& params)
{
    if (stages.size() < 2)
        return;
    auto* unpack = dynamic_cast<UnpackStage*>(stages[0].get());
    // The base layer stage of layer 0 leaves the current image as it is.
    size_t following = 1;
    // The test of the size comes first, so that the index still points into the list after the
    // step.
    if (following + 1 < stages.size() && dynamic_cast<GenerateBaseLayerStage const*>(stages[following].get()))
        ++following;
    auto const* next = dynamic_cast<TempTintDetailStage const*>(stages[following].get());
    if (!unpack)
        return;
    bool const linearises = next && next->layer == 0 && TempTintDetailStage::HasWork(params, 0);
    unpack->workingColorSpace = linearises ? ColorManager::kLinearProPhotoRGB : ColorManager::kProPhotoRGB;
}

std::vector<IntRect> LumivaneRenderPipeline::DivideIntoBlocks(const IntRect& area, const MediaParams&)
{
    // The setting is a percentage: the default 50 becomes 0.5. A stored text that is no number
    // reads as 0.
    double const factor = QSettings().value(QStringLiteral("Favor Speed Factor"), 50).toInt() * 0.01;
    return DivideIntoBlocksOfSide(area, blockSizeForMemory(2000, 900, factor, 0.1f, 0.75f));
}

std::vector<IntRect> LumivaneRenderPipeline::DivideIntoBlocksOfSide(const IntRect& area, int side)
{
    return area.DivideIntoBlocks(side);
}

void LumivaneRenderPipeline::InputAreaForOutputArea(const IntRect&, const IntRect& inputAreaHint,
                                                    const MediaParams&, IntRect& inputArea, double)
{
    inputArea = inputAreaHint;
}

// Works in two passes. The first goes forward and finds how far the cached results reach without a
// gap; the second goes back from there to the latest image that a render can start from. If stages
// 2 and 3 of a layer are cached but its base at 1 is not, both are refused and an earlier blender
// or unpack result is taken. keptStages is filled from the first pass, so it can name stages later
// than startStage.
void LumivaneRenderPipeline::FindCachedStartStage(ActiveItemRenderCacheInterface& cache,
                                                  RenderParameters& parameters,
                                                  std::vector<IntRect>& stageOutputAreas, int& startStage,
                                                  std::shared_ptr<BFImageBuffer>& startImage,
                                                  std::vector<int>& keptStages)
{
    // These values mean that nothing can be reused, and they stand when the cache has no item or
    // no candidate is accepted.
    startStage = -1;
    startImage.reset();
    keptStages.clear();
    if (!cache.HasItem())
        return;

    // The shorter of the two lists sets the limit, so areaOf never reads past the output areas.
    int const n = static_cast<int>(std::min(stages.size(), stageOutputAreas.size()));
    auto areaOf = [&](int i) { return stageOutputAreas[size_t(i)]; };
    auto loads = [&](int i) {
        std::shared_ptr<ActiveImageCacheEntry> entry;
        return stages[size_t(i)]->LoadFromCache(cache, parameters, areaOf(i), entry);
    };
    static QString const kBaseLayer = QStringLiteral("GenerateBaseLayer");
    static QString const kBlender = QStringLiteral("LayerBlender");

    int found = -1;
    std::vector<std::pair<int, std::shared_ptr<BFImageBuffer>>> candidates;
    for (int i = 0; i < n; ++i)
    {
        RenderStage& stage = *stages[size_t(i)];
        // Base layer stages and stages that are not cacheable are passed over without ending the
        // run of hits.
        if (stage.name == kBaseLayer || !stage.cacheable)
            continue;
        std::shared_ptr<ActiveImageCacheEntry> entry;
        // The first miss ends the search, because a later result behind a gap must not count as
        // reached.
        if (!stage.LoadFromCache(cache, parameters, areaOf(i), entry))
            break;
        found = i;
        // An entry without its image still extends the run, but a render cannot start from it, so
        // it does not become a candidate.
        if (entry && !entry->imageMissing && entry->image)
            candidates.emplace_back(i, entry->image);
    }

    for (auto it = candidates.rbegin(); it != candidates.rend(); ++it)
    {
        int const c = it->first;
        RenderStage const& stage = *stages[size_t(c)];
        // A blender result already contains everything beneath it, and the unpack result has no
        // layer beneath it, so both are accepted without a base image.
        bool accepted = stage.name == kBlender || stage.name == QLatin1String("Unpack");
        if (!accepted && c > 0)
        {
            // A layer's results count only together with its base image.
            for (int j = c - 1; j >= 0 && stages[size_t(j)]->layer == stage.layer; --j)
            {
                if (stages[size_t(j)]->name == kBaseLayer)
                {
                    // If the base cannot be loaded the candidate is refused, and the outer loop
                    // goes on to the next earlier one.
                    accepted = loads(j);
                    break;
                }
            }
        }
        if (accepted)
        {
            startStage = c;
            startImage = it->second;
            break;
        }
    }

    if (found < 0)
        return;
    RenderStage const& last = *stages[size_t(found)];
    // A finished layer needs no more than its blended result; the stages that led to it can go.
    if (last.name == kBlender)
    {
        keptStages.push_back(found);
        return;
    }
    // Inside an unfinished layer its cached stages are kept from the last one backwards, base
    // included, followed by the mask stages still ahead in the same layer.
    for (int j = found; j >= 0 && stages[size_t(j)]->layer == last.layer; --j)
        keptStages.push_back(j);
    for (int j = found + 1; j < n && stages[size_t(j)]->layer == last.layer; ++j)
        if (stages[size_t(j)]->name.contains(QLatin1String("MaskGen")))
            keptStages.push_back(j);
}

// The numbers returned are positions in the stage list. A negative firstStage counts as 0, and
// without parameters the set is empty, so no mask is taken as independent of the pixels.
QSet<int> LumivaneRenderPipeline::MaskStagesToRender(int firstStage, MediaParams* params)
{
    // A mask without colour ranges does not depend on the pixels before it,
    // so its cached result outlives a new render of the stages before it.
    QSet<int> kept;
    if (!params)
        return kept;
    for (size_t i = size_t(std::max(firstStage, 0)); i < stages.size(); ++i)
    {
        auto const* mask = dynamic_cast<MaskGenerationStage const*>(stages[i].get());
        if (mask && mask->HasNoActiveColorRange(*params))
            kept.insert(int(i));
    }
    return kept;
}

int LumivaneRenderPipeline::grainSeed(const MediaParams& params) const
{
    return grainSeedOf(params, randomSeed);
}

// Adds the layer, the automatic flag and the weighted grain settings, drops the fraction, then
// adds the pipeline's seed. For layer 1, roughness 20, colour variation 10, push 0.5, film format
// 2, grain size 0.25 and automatic on, g is 2500 + 2 + 5000 + 30 = 7532 and the value is 7534; a
// seed of 5 gives 7539. The current layer has to be set beforehand.
int LumivaneRenderPipeline::grainSeedOf(const MediaParams& params, int seed)
{
    int const layer = params.currentLayerIndex();
    int const roughness = params.value(fourCharCode("CGgo")).toInt();
    int const colorVariation = params.value(fourCharCode("CGgc")).toInt();
    double const push = params.value(fourCharCode("BWpu")).toDouble();
    int const filmFormat = params.value(fourCharCode("CGff")).toInt();
    double const grainSize = params.value(fourCharCode("CGsr")).toDouble();
    bool const automatic = params.value(fourCharCode("CGau")).toBool();
    double const g = grainSize * 10000.0 + (filmFormat + (push * 10000.0 + (roughness + colorVariation)));
    double value = std::trunc(double(layer) + (automatic ? 1.0 : 0.0) + g);
    // Settings far out of range (or not numbers) keep the seed an int; the
    // sum wraps around.
    value = std::isnan(value) ? 0.0 : std::clamp(value, -2147483647.0, 2147483647.0);
    // The addition is done unsigned because overflow of signed integers is undefined: 2147483647
    // plus a seed of 1 becomes -2147483648.
    return static_cast<int>(static_cast<uint32_t>(static_cast<int>(value)) + static_cast<uint32_t>(seed));
}

IntRect LumivaneRenderPipeline::transformedOutputArea(const MediaParams& params, const IntRect& area, QSize fullSize,
                                                      int orientation)
{
    // A transform in the global values applies to every layer, so the search then stops at the
    // first visible one.
    bool const global = params.global().values.contains(EditKey::Transform);
    int layer = 0;
    while (layer < params.layerCount() &&
           !((global || params.layers().at(layer).values.contains(EditKey::Transform)) &&
             EditValue::toBool(params.value(EditKey::LayerVisible, layer))))
        ++layer;
    // The search ran past the last layer, so no visible layer holds a transform.
    if (layer == params.layerCount())
        return area;
    QString const text = params.value(EditKey::Transform, layer).toString();
    if (text.isEmpty())
        return area;
    // A text that does not read leaves the defaults, which do not crop.
    TransformParameters transform;
    transform.fromJsonString(text);
    if (!transform.hasAdjustedSize())
        return area;
    // Just the width and height of the area enter the calculation, and the rectangle returned
    // starts at 0, 0 wherever the area lay.
    QSize const size = transform.outputSize(orientation, fullSize, QSize(area.Width(), area.Height()));
    if (size.isEmpty())
        return area;
    return IntRect(0, 0, size.width(), size.height());
}

std::shared_ptr<BFImageBuffer> LumivaneRenderPipeline::WorkingImage() const
{
    return workingImage;
}
