/*
 * Prepares the image that a layer is blended over and leaves it in the pipeline's baseImage; the
 * stage's own output is empty after a successful Process. Process makes no base for a layer that
 * hides everything. Otherwise it starts from the incoming image, renders it with default settings
 * if it is still linear, applies layer 0's corrections and may convert it to grey. The cache
 * methods save and restore that same base, and a stored one is reused only while the values
 * gathered by StoredValues are unchanged.
 */
#include "GenerateBaseLayerStage.h"

#include "BFImageBuffer.h"
#include "BasicDetailComboStage.h"
#include "ColorManager.h"
#include "ColorTransformWrapper.h"
#include "ConvertForBWBlendingTask.h"
#include "EditParameterKeys.h"
#include "EditValue.h"
#include "FourCharCode.h"
#include "IsLayerMaskEmpty.h"
#include "LogToConsole.h"
#include "LumivaneRenderPipeline.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"
#include "PerspectiveCorrectionStage.h"
#include "RenderParameters.h"
#include "SpotFixStage.h"
#include "StrokeList.h"

namespace {

constexpr int kEnableBasic = fourCharCode("BScn");
constexpr int kBlendWithBW = fourCharCode("BnBW");
constexpr int kBlackAndWhiteMode = fourCharCode("e4bw");
constexpr int kLayerMaskMode = 64;
constexpr int kColorRangeMode = 0x8000;

// Runs stage on the base (the current output) without the render cache and
// takes its output as the new base; a stage that passes the image on leaves
// the base as it was.
BFResult refineBase(RenderStage& stage, RenderParameters& parameters,
                    const std::shared_ptr<ProgressUpdateSink>& progress,
                    const std::shared_ptr<BFImageBuffer>& incoming, int layer)
{
    std::shared_ptr<BFImageBuffer> const base = parameters.currentOutput;
    parameters.currentInput = base;
    // Emptied so that a stage which passes the image on can be recognised below by its missing
    // output; the local pointer keeps the base alive meanwhile.
    parameters.currentOutput.reset();
    ActiveItemRenderCacheInterface none;
    std::shared_ptr<ActiveImageCacheEntry> entry;
    // Keeps the usual order of load, then process, although this local cache holds nothing.
    stage.LoadFromCache(none, parameters, parameters.stageOutputArea, entry);
    BFResult const result = stage.Process(parameters, progress, none);
    if (!parameters.currentOutput)
        parameters.currentOutput = base;
    // A stage may select its own layer in the edit, as Process here does, so input and layer are
    // put back even when the stage failed.
    parameters.currentInput = incoming;
    parameters.params->setCurrentLayer(layer);
    return result;
}

StrokeList strokesOf(const MediaParams* params, int layer)
{
    return params ? StrokeList::fromVariant(params->value(EditKey::BrushStrokes, layer)) : StrokeList(true);
}

}  // namespace

GenerateBaseLayerStage::GenerateBaseLayerStage(LumivaneRenderPipeline* pipeline_, int layer_)
    : RenderStage(pipeline_, QStringLiteral("GenerateBaseLayer")), m_owner(pipeline_)
{
    layer = layer_;
    cacheable = true;
    parameterKeys = {kEnableBasic,           EditKey::DisplayMode, EditKey::LayerIntensity,
                     EditKey::OverallIntensity, EditKey::LayerVisible, kBlendWithBW,
                     EditKey::FilterMode,     EditKey::SpotHeal};
    // The base of layer 0 carries the spot fixes and the perspective of layer
    // 0, so every value that changes them belongs to its key.
    if (layer == 0)
    {
        parameterKeys << EditKey::ProcessEngineVersion;
        // Taking the whole category means a transform parameter registered there later also
        // becomes part of the key.
        parameterKeys << ParameterRegistry::instance().parametersInCategory(EditKey::TransformCategory);
    }
}

GenerateBaseLayerStage::~GenerateBaseLayerStage() = default;

std::vector<std::shared_ptr<RenderStageTask>> GenerateBaseLayerStage::DivideIntoTasks(int, RenderParameters*)
{
    // Process runs its helper stages and the grey conversion itself, so there is nothing to
    // divide.
    return {};
}

double GenerateBaseLayerStage::RelativeCost(const RenderParameters&)
{
    return 0.1;
}

QList<QVariant> GenerateBaseLayerStage::StoredValues(const MediaParams* params) const
{
    QList<QVariant> values;
    CollectParameterValues(params, layer, parameterKeys, values);
    StrokeList const strokes = strokesOf(params, layer);
    // The strokes add just two flags, because Process only asks whether the list is empty. Adding
    // a second stroke to a list that has one does not change these flags.
    values << QVariant(!strokes.isEmpty()) << QVariant(strokes.isInverted());
    return values;
}

bool GenerateBaseLayerStage::LoadFromCache(ActiveItemRenderCacheInterface& cache, const RenderParameters& parameters,
                                           const IntRect& area, std::shared_ptr<ActiveImageCacheEntry>& entry)
{
    // Cleared before any test, so a miss cannot leave the base of an earlier render behind.
    m_owner->baseImage.reset();
    entry.reset();
    if (m_owner->resultStored)
        return false;
    std::shared_ptr<ActiveImageCacheEntry> const found =
        cache.LoadStageResult(parameters.inputArea, area, index, cacheName(), -1);
    if (!found || found->imageMissing)
        return false;
    // Lists compare element by element, so the order in which StoredValues appends matters; both
    // sides come from that function.
    if (found->parameterValues.toList() != StoredValues(parameters.params))
        return false;
    // The stored placeholder stands for "no base".
    if (found->image && found->image != ActiveItemRenderCacheInterface::placeholderImage())
    {
        m_owner->baseImage = found->image;
        diagnostics.insert(QStringLiteral("CacheHit"), true);
    }
    // Also a hit when no base was stored: baseImage stays null, which is then the valid answer.
    return true;
}

void GenerateBaseLayerStage::StoreInCache(ActiveItemRenderCacheInterface& cache, const RenderParameters& parameters,
                                          std::shared_ptr<BFImageBuffer>)
{
    // The output passed in is ignored, since the result of this stage is in baseImage.
    auto entry = std::make_shared<ActiveImageCacheEntry>(m_owner->baseImage, QVariant(StoredValues(parameters.params)));
    cache.StoreStageResult(entry, parameters.inputArea, index, cacheName(), -1);
    if (m_owner->baseImage)
        diagnostics.insert(QStringLiteral("CacheHit"), false);
}

BFResult GenerateBaseLayerStage::Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                                         ActiveItemRenderCacheInterface& cache)
{
    MediaParams& params = *parameters.params;
    params.setCurrentLayer(layer);
    std::shared_ptr<BFImageBuffer> const incoming = parameters.currentInput;
    m_owner->baseImage.reset();
    m_owner->colorReferenceImage.reset();

    // A layer that covers everything at full strength needs nothing under it.
    int const displayMode = params.displayParams().displayMode();
    StrokeList const strokes = strokesOf(&params, layer);
    if (params.effectiveLayerIntensity() >= 100 && EditValue::toBool(params.value(kEnableBasic)) &&
        strokes.isEmpty() && displayMode != kLayerMaskMode && displayMode != kColorRangeMode &&
        !IsLayerMaskEmpty(layer, params))
    {
        // Success with a null base means that nothing is needed underneath. At intensity 60 the
        // test above fails and a base is built; at 100 with the other conditions met, this path is
        // taken.
        parameters.currentOutput.reset();
        return BFResult(BFResult::kSuccess);
    }
    // Tested only now, so a layer that hides everything succeeds even without an input image.
    if (!incoming)
        return BFResult(BFResult::kFailure);

    int const space = incoming->organization.colorSpace;
    if (space == ColorManager::kCameraNative || space == ColorManager::kLinearProPhotoRGB)
    {
        // Linear data not yet white-balanced (camera data, or an image that
        // the unpack stage took straight into linear ProPhoto for the white
        // balance): the base is the image's default rendering.
        BasicDetailComboStage combo(m_owner);
        MediaParams* const edit = parameters.params;
        MediaParams defaults;
        // Only the pointer is switched to the local defaults; the params reference still names the
        // real edit. The pointer must be put back before any return, because the defaults end with
        // this block.
        parameters.params = &defaults;
        ActiveItemRenderCacheInterface none;
        BFResult const r = combo.Process(parameters, progress, none);
        parameters.params = edit;
        parameters.currentInput = incoming;
        if (r.code != BFResult::kSuccess)
        {
            parameters.currentOutput.reset();
            return r;
        }
    }
    else
    {
        // The base is the incoming buffer itself, not a copy.
        parameters.currentOutput = incoming;
    }

    // The image under layer 0 has the healing and the geometry of layer 0.
    // The perspective is that of early engines only, as in the stage list.
    if (layer == 0)
    {
        SpotFixStage spots(m_owner, 0);
        BFResult r = refineBase(spots, parameters, progress, incoming, layer);
        // The perspective stage receives the healed image. Engine version 3 still runs it, version
        // 4 does not.
        if (r.code == BFResult::kSuccess && params.processEngineVersion(0) <= 3)
        {
            PerspectiveCorrectionStage perspective(m_owner, 0);
            r = refineBase(perspective, parameters, progress, incoming, layer);
        }
        if (r.code != BFResult::kSuccess)
        {
            parameters.currentOutput.reset();
            return r;
        }
    }

    // A visible layer of a black-and-white edit that blends with black and
    // white goes over the grey rendering of its base.
    if (EditValue::toBool(params.value(kBlendWithBW)) && EditValue::toInt(params.value(EditKey::FilterMode)) ==
                                                              kBlackAndWhiteMode &&
        EditValue::toBool(params.value(EditKey::LayerVisible)))
    {
        BFResult result;
        // True means the conversion was tried, and result then tells how it went, with the grey
        // base already in baseImage. False leaves the colour image in currentOutput, and the code
        // below uses that as the base.
        if (MakeBlackAndWhiteBase(parameters, progress, cache, result))
        {
            parameters.currentOutput.reset();
            return result;
        }
        LogToConsole(QStringLiteral("GenerateBaseLayerStage::Process: no black-and-white conversion for this image; "
                                    "layer %1 blends over the colour image")
                         .arg(layer));
    }
    // Reached only when no grey base was made, so transforms kept from an earlier run are dropped.
    toSRGBTransform.reset();
    fromSRGBTransform.reset();

    m_owner->baseImage = parameters.currentOutput;
    parameters.currentOutput.reset();
    return BFResult(BFResult::kSuccess);
}

bool GenerateBaseLayerStage::MakeBlackAndWhiteBase(RenderParameters& parameters,
                                                   std::shared_ptr<ProgressUpdateSink> const& progress,
                                                   ActiveItemRenderCacheInterface& cache, BFResult& result)
{
    std::shared_ptr<BFImageBuffer> const colour = parameters.currentOutput;
    // The conversion takes only interleaved images with four-byte samples and at least three
    // colour channels; others keep their colour base.
    if (!colour || colour->bytesPerSample != 4 || colour->organization.colorChannels < 3 || colour->IsPlanar())
        return false;
    // The conversion packs rows without alpha, so neither transform carries it.
    ColorManager& colors = ColorManager::instance();
    ColorManager::ColorProfilePtr const proPhoto = colors.standardProfile(ColorManager::kProPhotoRGB);
    ColorManager::ColorProfilePtr const srgb = colors.standardProfile(ColorManager::kSRGB);
    // The pair makes a round trip from ProPhoto to sRGB and back. Both are members because the
    // tasks are given this stage and not the transforms.
    toSRGBTransform = colors.getColorTransformSameFormat(proPhoto, srgb, 4, -1, false, ColorModelRGB, true);
    fromSRGBTransform = colors.getColorTransformSameFormat(srgb, proPhoto, 4, -1, false, ColorModelGray, true);
    // A wrapper without a handle counts as missing, and one missing transform drops both, so the
    // stage does not keep half a pair.
    if (!toSRGBTransform || !fromSRGBTransform || !toSRGBTransform->handle() || !fromSRGBTransform->handle())
    {
        toSRGBTransform.reset();
        fromSRGBTransform.reset();
        return false;
    }
    // A new buffer with the same layout and area, so the colour image stays intact as the source.
    auto base = std::make_shared<BFImageBuffer>(colour->organization, colour->area, 4);
    m_owner->baseImage = base;
    std::vector<std::shared_ptr<RenderStageTask>> tasks =
        MakeConvertForBWBlendingTasks(parameters.taskCount, &parameters, *base, this);
    result = RenderStage::ProcessTasks(progress, cache, tasks);
    // The base was published before the tasks ran, so a failed run must withdraw the partly
    // written image.
    if (result.code != BFResult::kSuccess)
        m_owner->baseImage.reset();
    // True even after a failure: the caller then returns the error instead of falling back to the
    // colour image.
    return true;
}
