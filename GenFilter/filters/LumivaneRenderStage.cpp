/*
 * Renders the film look of one layer on float pixels, as colour film or as black and white, in up
 * to four passes that are each divided into tasks. Process selects the layer, prepares the overlay
 * pictures and runs one of the two pass sequences; the result goes into the pipeline's destination
 * or becomes the stage's output. The tasks receive the stage itself, so the source image, tone
 * table, gray images and colour transforms are put into its members before a pass starts and
 * dropped by release at the end. The parsed overlay layers stay from one render to the next. The
 * Is...Active tests decide which passes and tables are needed, and most of them read the current
 * layer, which must be set first.
 */
#include "LumivaneRenderStage.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "BlackAndWhiteFirstPixelTask.h"
#include "BlackAndWhiteLastPixelTask.h"
#include "BlackAndWhiteMainRenderStageTask.h"
#include "BlackAndWhiteSpatialTask.h"
#include "BlackAndWhiteStage.h"
#include "ColorFilmFirstPixelTask.h"
#include "ColorFilmLastPixelTask.h"
#include "ColorFilmMainRenderStageTask.h"
#include "ColorFilmSpatialTask.h"
#include "ColorFilmStage.h"
#include "ColorToneTable.h"
#include "DisplayParams.h"
#include "EditValue.h"
#include "MediaCacheRequest.h"
#include "FastGaussianBlur.h"
#include "FillColorIRCopyTask.h"
#include "FilmRows.h"
#include "FilmSimulatorColourFilter.h"
#include "FilmSimulatorVignette.h"
#include "FilmToneFunctions.h"
#include "FocusEffectParameters.h"
#include "LumivaneRenderPipeline.h"
#include "ProgressAbortWrapper.h"
#include "ProgressRange.h"
#include "StageTaskFactories.h"
#include "FourCharCode.h"
#include "LogToConsole.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"
#include "ParsePointText.h"
#include "PixelOrganization.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"

#include <algorithm>

namespace {
constexpr int kColorFilm = fourCharCode("e4cf");
constexpr int kBlackAndWhite = fourCharCode("e4bw");

// Only the colour-film code selects colour film; every other value, one that
// is no number included, renders black and white.
bool isBlackAndWhite(const MediaParams& params)
{
    return EditValue::readInt(params, fourCharCode("FiMO")) != kColorFilm;
}

// Weighted, consecutive progress ranges for the passes that run.
class PassProgress
{
public:
    PassProgress(std::shared_ptr<ProgressUpdateSink> sink, std::vector<double> weights)
        : sink(std::move(sink)), weights(std::move(weights))
    {
        // The parameter of the same name has been moved from by now, so the sum must go over the
        // member.
        for (double w : this->weights)
            total += w;
    }
    // Call it once for each pass, in the order of the weights; the index is not checked against
    // their number. Weights 10, 100 and 10 give a total of 120 and the ranges 0 to 0.083, 0.083 to
    // 0.917 and 0.917 to 1.
    std::shared_ptr<ProgressUpdateSink> next()
    {
        double const from = done / total;
        done += weights[std::size_t(index++)];
        return std::make_shared<ProgressRange>(sink, from, done / total);
    }

private:
    std::shared_ptr<ProgressUpdateSink> sink;
    std::vector<double> weights;
    double total = 0.0;
    double done = 0.0;
    int index = 0;
};

// A new buffer with the input's channels and colour space, at 4 bytes per sample, for the given
// area. The passes write into such buffers because the input may be shared with the cache.
std::shared_ptr<BFImageBuffer> makeLike(BFImageBuffer const& input, IntRect const& area)
{
    return std::make_shared<BFImageBuffer>(input.organization, area, 4, input.userFlag);
}

// A value that does not read as a number counts as 0, which the split toning test takes as no
// effect.
int intOf(const MediaParams& params, int key)
{
    bool ok = false;
    int const v = params.value(key).toInt(&ok);
    return ok ? v : 0;
}
}  // namespace

const QList<int>& LumivaneRenderStage::filmCategories()
{
    static QList<int> const categories{fourCharCode("Colr"), fourCharCode("TnCr"), fourCharCode("Strp"),
                                       fourCharCode("Vigt"), fourCharCode("Ovly"), fourCharCode("Focu"),
                                       fourCharCode("Gran"), fourCharCode("IRGr"), fourCharCode("LUTG")};
    return categories;
}

LumivaneRenderStage::LumivaneRenderStage(RenderPipeline* pipeline, int layer_)
    : RenderStage(pipeline, QStringLiteral("LumivaneRender"))
{
    layer = layer_;
    cacheable = true;
    index = 0;
    // The keys are collected from the registry when the stage is built, so the parameters have to
    // be registered before that. "RndS" is added by its own code, next to the categories.
    ParameterRegistry const& registry = ParameterRegistry::instance();
    parameterKeys += registry.parametersInCategory(fourCharCode("AllG"));
    for (int category : filmCategories())
        parameterKeys += registry.parametersInCategory(category);
    parameterKeys += registry.parametersInCategory(fourCharCode("TEgr"));
    parameterKeys.append(fourCharCode("RndS"));
}

// Gives the tasks of the main render step for the mode stored in the edit. It compares both codes
// exactly, so an unknown mode yields no tasks here, while isBlackAndWhite treats it as black and
// white. Without an output image there is nothing to divide and the list is empty.
std::vector<std::shared_ptr<RenderStageTask>> LumivaneRenderStage::DivideIntoTasks(int taskCount,
                                                                                   RenderParameters* parameters)
{
    if (!parameters || !parameters->params || !parameters->currentOutput)
        return {};
    parameters->params->setCurrentLayer(layer);
    int const mode = EditValue::readInt(*parameters->params, fourCharCode("FiMO"));
    if (mode == kBlackAndWhite)
        return DivideIntoSquareTasks<BlackAndWhiteMainRenderStageTask>(taskCount, parameters,
                                                                       parameters->currentOutput.get(), this);
    if (mode == kColorFilm)
        return DivideIntoSquareTasks<ColorFilmMainRenderStageTask>(taskCount, parameters,
                                                                   parameters->currentOutput.get(), this);
    return {};
}

// Enlarges the output area by the pixels that the blurs read beyond its edge. The tap counts of
// focus blur, focus sharpening and infrared halation are added up, not compared for the largest:
// counts of 7 and 5 with the third radius at 0 give a margin of 12. With all radii at 0 the area
// stays as it is.
void LumivaneRenderStage::RequiredInputArea(const IntRect& outputArea, const IntRect&,
                                            const RenderParameters& parameters, Vector2<int>&, IntRect& inputArea)
{
    inputArea = outputArea;
    if (!parameters.params)
        return;
    // The reads that follow name no layer and go to the current one, so this stage's layer is
    // selected first.
    parameters.params->setCurrentLayer(layer);
    MediaParams const& params = *parameters.params;
    IntRect const image = FilmSimulatorUtils::effectImageRect(parameters);
    int margin = 0;
    for (float radius : {focusBlurRadius(params, image), focusSharpenRadius(params, image).first,
                         infraredHalationRadius(params, image)})
        if (radius > 0.0f)
            margin += FastGaussianBlur::tapCount(radius);
    inputArea = outputArea.Expanded(margin);
}

// A weight for the passes this layer will run. Black and white costs 2, or 4 with the spatial
// pass. Colour film adds 0.1 for infrared, 1 for the first pass, 2 for the spatial pass and 1 for
// the last pass or any overlay, so it ranges from 0 to 4.1.
double LumivaneRenderStage::RelativeCost(const RenderParameters& parameters)
{
    if (!parameters.params)
        return 0.0;
    parameters.params->setCurrentLayer(layer);
    MediaParams const& params = *parameters.params;
    if (isBlackAndWhite(params))
        return (BlackAndWhiteStage::needsSpatialPass(params) ? 3.0 : 1.0) + 1.0;
    return (infraredActive(params) ? 0.1 : 0.0) + (ColorFilmStage::needsFirstPixelPass(params) ? 1.0 : 0.0) +
           (ColorFilmStage::needsSpatialPass(params) ? 2.0 : 0.0) +
           (ColorFilmStage::needsLastPixelPass(*this, parameters) || IsTextureActive(params, textureLayerKeys()) ||
                    IsTextureActive(params, borderLayerKeys())
                ? 1.0
                : 0.0);
}

// True when colour film would leave the pixels alone. Black and white, and a mode that cannot be
// read, are never neutral.
bool LumivaneRenderStage::IsFilmLookNeutral(const MediaParams& params)
{
    bool ok = false;
    int const mode = params.value(fourCharCode("FiMO")).toInt(&ok);
    if (!ok || mode != kColorFilm)
        return false;
    // These three depend on switches, file names or curve shapes together, so their own tests
    // decide instead of a comparison with defaults.
    if (IsToneCurveActive(params) || IsSplitToningActive(params) || IsLutActive(params))
        return false;
    // The amounts of every film effect, the colour edits, the colour strips
    // and the overlay layers. Positions, shapes, colours and names of the
    // effects change nothing while their amounts are at the defaults.
    static int const amounts[] = {
        fourCharCode("CFfd"), fourCharCode("CFwa"), fourCharCode("CFsb"), fourCharCode("CSsh"),
        fourCharCode("CSmi"), fourCharCode("CShi"), fourCharCode("CSbr"), fourCharCode("CSbo"),
        fourCharCode("CSby"), fourCharCode("CSbg"), fourCharCode("CSbc"), fourCharCode("CSbb"),
        fourCharCode("CSbp"), fourCharCode("CSbm"), fourCharCode("CLur"), fourCharCode("CLuo"),
        fourCharCode("CLuy"), fourCharCode("CLug"), fourCharCode("CLuc"), fourCharCode("CLub"),
        fourCharCode("CLup"), fourCharCode("CLum"), fourCharCode("CHSr"), fourCharCode("CHSo"),
        fourCharCode("CHSy"), fourCharCode("CHSg"), fourCharCode("CHSc"), fourCharCode("CHSb"),
        fourCharCode("CHSp"), fourCharCode("CHSm"), fourCharCode("CHel"), fourCharCode("CFs1"),
        fourCharCode("CFs2"), fourCharCode("CFs3"), fourCharCode("EXva"), fourCharCode("CFbo"),
        fourCharCode("CFsa"), fourCharCode("CGst"), fourCharCode("BWpu"), fourCharCode("IRco"),
        fourCharCode("IRho"), fourCharCode("TBLy"), fourCharCode("TDLy"), fourCharCode("TLLy"),
    };
    // The comparison is with the registered default, not with zero, so an amount whose default is
    // something else still counts as untouched.
    ParameterRegistry const& registry = ParameterRegistry::instance();
    for (int key : amounts)
        if (params.value(key) != registry.defaultValue(key))
            return false;
    return true;
}

// An enabled curve that maps every value to itself counts as inactive, so no table is built for
// it.
bool LumivaneRenderStage::IsToneCurveActive(const MediaParams& params)
{
    if (!params.value(fourCharCode("TCen")).toBool())
        return false;
    return !pushedToneCurve(params).isIdentity();
}

// Split toning shares the "TCen" switch with the tone curve; with it on, one non-zero strength of
// the two is enough.
bool LumivaneRenderStage::IsSplitToningActive(const MediaParams& params)
{
    if (!params.value(fourCharCode("TCen")).toBool())
        return false;
    return intOf(params, fourCharCode("BW1s")) != 0 || intOf(params, fourCharCode("BW2s")) != 0;
}

bool LumivaneRenderStage::IsLutActive(const MediaParams& params)
{
    // "None" is the registered default: no LUT file.
    QString const file = params.value(fourCharCode("LutF")).toString();
    if (file.isEmpty() || file == QLatin1String("None"))
        return false;
    // Intensity 0, a negative one or a text that is no number switches the LUT off, even with a
    // file chosen and the switch on.
    bool ok = false;
    int const intensity = params.value(fourCharCode("LutI")).toInt(&ok);
    if (!ok || intensity < 1)
        return false;
    return params.value(fourCharCode("LUen")).toBool();
}

// An image of n by 1 pixels that rises evenly from 0 to 1 in every colour channel; n = 5 gives 0,
// 0.25, 0.5, 0.75 and 1. A single pixel is 0, which avoids a division by zero, and n of 0 or less
// gives an empty image. The tone table starts as such a ramp and is then filled with the curve's
// values.
std::shared_ptr<BFImageBuffer> LumivaneRenderStage::MakeRampImage(const PixelOrganization& organization, int n)
{
    // Alpha is left out so that the loop over all channels touches nothing but colour.
    PixelOrganization const colorOnly(organization, false);
    auto ramp = std::make_shared<BFImageBuffer>(colorOnly, IntRect(0, 0, std::max(n, 0), 1), 4, false);
    for (int i = 0; i < n; ++i)
    {
        float const v = n > 1 ? float(i) / float(n - 1) : 0.0f;
        for (int c = 0; c < colorOnly.totalChannels; ++c)
            *TypedSample<float>(*ramp, i, 0, c) = v;
    }
    return ramp;
}

// Grain needs the display option, the screen preference or an output render, and the edit's own
// switch; after that at least one of the three amounts must be noticeable. The parameters must
// hold an edit, since the pointer is used untested.
bool LumivaneRenderStage::IsGrainActive(const RenderParameters& parameters)
{
    MediaParams const& params = *parameters.params;
    // The preference that leaves grain off the screen does not reach what
    // goes out of the program.
    bool const output = parameters.kind == MediaCacheRequest::FinalRendering
                        || parameters.kind == MediaCacheRequest::RenderAllLayers;
    if (!params.displayParams().grain() || (!output && !DisplayParams::isGrainAllowed())
        || !EditValue::readBool(params, fourCharCode("CGeg")))
        return false;
    float factor = 1.0f;
    // Called for its effect on factor; the size it returns is not needed here. The amounts are
    // tested after scaling, so a factor near 0 turns the grain off as well.
    grainSize(params, factor, parameters, parameters.inverseScale);
    for (float amount : {grainShadowAmount(params), grainMidtoneAmount(params), grainHighlightAmount(params)})
        if (std::fabs(factor * amount) >= 1e-6f)
            return true;
    return false;
}

// Reads the layer texts directly, so it can be asked before prepareOverlays has run, as
// RelativeCost does.
bool LumivaneRenderStage::IsTextureActive(const MediaParams& params, const QList<int>& layerKeys)
{
    if (!EditValue::readBool(params, fourCharCode("TXen")))
        return false;
    // A layer text is 19 fields joined by "*^*"; the fifth is its enabled
    // flag, read only from a text of at least nine fields.
    for (int key : layerKeys)
    {
        // A text that is empty or has fewer than nine fields is passed over, which also keeps the
        // access to the fifth field within the list. A flag that is no number reads as 0, thus
        // off.
        QStringList const fields = params.value(key).toString().split(QStringLiteral("*^*"));
        if (fields.size() >= 9 && fields.at(4).toInt() != 0)
            return true;
    }
    return false;
}

// The order of the keys is the order in which readComposition adds the layers to the composition.
const QList<int>& LumivaneRenderStage::textureLayerKeys()
{
    static QList<int> const keys{fourCharCode("TLLy"), fourCharCode("TDLy")};
    return keys;
}

const QList<int>& LumivaneRenderStage::borderLayerKeys()
{
    static QList<int> const keys{fourCharCode("TBLy")};
    return keys;
}

bool LumivaneRenderStage::IsFilmVignetteActive(const MediaParams& params)
{
    return FilmSimulatorUtils::isVignetteActive(params);
}

// Under any other kind of pipeline the seed is 0, so the grain depends on the settings and the
// layer alone.
int LumivaneRenderStage::grainSeed(const MediaParams& params) const
{
    if (auto const* full = dynamic_cast<LumivaneRenderPipeline const*>(pipeline))
        return full->grainSeed(params);
    return LumivaneRenderPipeline::grainSeedOf(params, 0);
}

// Asks the layers already read instead of their texts, so it is meaningful only after
// prepareOverlays has run for this edit.
bool LumivaneRenderStage::IsTextureActive(const MediaParams& params, const LayerComposition& composition)
{
    return EditValue::readBool(params, fourCharCode("TXen")) && composition.hasEnabledLayer();
}

QPointF LumivaneRenderStage::TextureCentre(const MediaParams& params)
{
    // Only a value the edit holds: the registered default plays no part.
    int const key = fourCharCode("TLcp");
    if (params.currentLayer().values.contains(key) || params.global().values.contains(key))
        return parsePointText(params.value(key).toString());
    // The middle of the picture, in fractions of its width and height.
    return QPointF(0.5, 0.5);
}

namespace {

// Rebuilds the composition from the layer texts, but only when a text has changed since the last
// call; otherwise the layers and what they hold are used again. Clearing texts forces the next
// call to read everything anew.
void readComposition(LayerComposition& composition, QStringList& texts, const MediaParams& params,
                     const QList<int>& keys)
{
    QStringList now;
    for (int key : keys)
        now.append(params.value(key).toString());
    if (now == texts && composition.layerCount() == now.size())
        return;
    composition.clear();
    for (QString const& text : now)
    {
        composition.addLayer();
        // A layer just added is the current one, so the text goes into it.
        composition.layerAt(composition.currentIndex())->fromString(text);
    }
    texts = now;
}

}  // namespace

// Brings both overlay compositions up to date before any pass runs, so that tasks can draw from
// them without changing them. With the "TXen" switch off they are left as they were, which does no
// harm to the output because the composition test checks the same switch.
void LumivaneRenderStage::prepareOverlays(const RenderParameters& parameters)
{
    MediaParams const& params = *parameters.params;
    if (!EditValue::readBool(params, fourCharCode("TXen")))
        return;
    IntRect const area = FilmSimulatorUtils::effectImageRect(parameters);
    readComposition(textureComposition, textureTexts, params, textureLayerKeys());
    readComposition(borderComposition, borderTexts, params, borderLayerKeys());
    // Reading an overlay file stops when the render is called off.
    auto const abort = std::make_shared<ProgressAbortWrapper>(parameters.abortTester);
    textureComposition.prepare(area, params, parameters.kind, abort);
    borderComposition.prepare(area, params, parameters.kind, abort);
    // The texts have to be cleared before the throw; otherwise the next render would find them
    // unchanged and keep the layers without their pictures.
    if (abort->AbortRequested())
    {
        // A picture whose reading was called off is off in its layer: the
        // next render reads the layers anew.
        textureTexts.clear();
        borderTexts.clear();
        abort->ThrowIfAbortRequested();
    }
}

// Draws the border or the texture layers over target and reports progress between from and to.
// Borders are drawn at full opacity and without protection; textures take both from sliders of 0
// to 100, so 40 becomes 0.4.
void LumivaneRenderStage::compositeOverlays(bool border, const RenderParameters& parameters,
                                            ProgressUpdateSink* sink, double from, double to,
                                            BFImageBuffer& target) const
{
    MediaParams const& params = *parameters.params;
    LayerComposition const& composition = border ? borderComposition : textureComposition;
    ProgressRange range(sink, from, to);
    if (IsTextureActive(params, composition))
    {
        IntRect const area = FilmSimulatorUtils::effectImageRect(parameters);
        QPointF const centre = TextureCentre(params);
        if (border)
        {
            composition.composite(area, range, target, 1.0f, 0.0f, centre);
        }
        else
        {
            float const opacity = float(EditValue::readSlider(params, fourCharCode("TLop"), 0.0, 100.0)) * 0.01f;
            float const protect = float(EditValue::readSlider(params, fourCharCode("TLpr"), 0.0, 100.0)) * 0.01f;
            composition.composite(area, range, target, opacity, protect, centre);
        }
        // A render that was called off leaves by an exception, so a half-drawn overlay is not
        // passed on.
        parameters.abortTester->ThrowIfAbortRequested();
    }
    // Reported even when nothing was drawn, so the caller's progress still reaches the end of this
    // part.
    range.UpdateProgress(1.0);
}

// Makes just the conversions that the caller asks for; the others become null, so a pass may use a
// conversion only if its condition was part of the request. The first pair works on RGB, the
// second on gray.
void LumivaneRenderStage::prepareTransforms(const BFImageBuffer& input, bool rgbToSRGB, bool rgbFromSRGB,
                                            bool grayToSRGB, bool grayFromSRGB)
{
    int const working = input.organization.colorSpace;
    int const srgb = ColorManager::kSRGB;
    workingToSRGB = rgbToSRGB ? FilmRows::makeTransform(working, srgb, false) : nullptr;
    sRGBToWorking = rgbFromSRGB ? FilmRows::makeTransform(srgb, working, false) : nullptr;
    grayWorkingToSRGB = grayToSRGB ? FilmRows::makeTransform(working, srgb, true) : nullptr;
    graySRGBToWorking = grayFromSRGB ? FilmRows::makeTransform(srgb, working, true) : nullptr;
}

// Drops the images, the table and the transforms of one render so that the stage does not hold
// their memory in between. The overlay compositions and their texts are kept on purpose, as
// reading them again is what readComposition avoids.
void LumivaneRenderStage::release()
{
    passSource.reset();
    infraredSource.reset();
    toneTable.reset();
    grayImage.reset();
    spatialGrayImage.reset();
    workingToSRGB.reset();
    sRGBToWorking.reset();
    grayWorkingToSRGB.reset();
    graySRGBToWorking.reset();
}

BFResult LumivaneRenderStage::Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                                      ActiveItemRenderCacheInterface& cache)
{
    if (!parameters.params)
        return BFResult::kFailure;
    parameters.params->setCurrentLayer(layer);
    MediaParams const& params = *parameters.params;
    std::shared_ptr<BFImageBuffer> const input = parameters.currentInput;
    // The passes work on 4-byte samples with at least three colour channels, so any other input is
    // refused before something is allocated.
    if (!input || input->bytesPerSample != 4 || input->organization.colorChannels < 3)
    {
        LogToConsole(QStringLiteral("LumivaneRender%1: the film look needs a float colour image").arg(layer));
        return BFResult::kFailure;
    }
    BFResult result = BFResult::kSuccess;
    try
    {
        // Inside the try block because it throws when the render is called off.
        prepareOverlays(parameters);
        result = isBlackAndWhite(params) ? processBlackAndWhite(parameters, progress, cache)
                                         : processColorFilm(parameters, progress, cache);
    }
    catch (...)
    {
        // An exception, such as that of a render called off, must not leave this render's images
        // in the stage, which can be used again.
        release();
        throw;
    }
    release();
    if (progress)
        progress->UpdateProgress(1.0);
    return result;
}

namespace {

// Hands the stage's result on: into the destination the pipeline gave (a
// last stage), or as the stage's output.
BFResult deliver(RenderParameters& parameters, std::shared_ptr<BFImageBuffer> const& result)
{
    // The destination case fails when sample size or pixel stride differ, since the pixels are
    // copied unconverted. Without a destination the result is handed on as it is if its area
    // already fits or no area was asked for; otherwise it is cut to the area in a new image.
    IntRect const& area = parameters.stageOutputArea;
    if (parameters.currentOutput)
    {
        BFImageBuffer& destination = *parameters.currentOutput;
        if (destination.bytesPerSample != result->bytesPerSample || destination.pixelStride != result->pixelStride)
            return BFResult::kFailure;
        destination.CopyFrom(destination.area, *result);
        return BFResult::kSuccess;
    }
    parameters.currentOutput =
        result->area == area || area.IsEmpty() ? result : std::make_shared<BFImageBuffer>(*result, area);
    return BFResult::kSuccess;
}

}  // namespace

// Runs infrared, first pixel, spatial and last pixel pass in this order, leaving out those without
// work. Each pass reads passSource and writes a new image, which becomes the source of the next; a
// failed pass ends the sequence with its result.
BFResult LumivaneRenderStage::processColorFilm(RenderParameters& parameters,
                                               std::shared_ptr<ProgressUpdateSink> const& progress,
                                               ActiveItemRenderCacheInterface& cache)
{
    MediaParams const& params = *parameters.params;
    std::shared_ptr<BFImageBuffer> const input = parameters.currentInput;
    IntRect const outputArea = parameters.stageOutputArea.IsEmpty() ? input->area : parameters.stageOutputArea;
    bool const infrared = infraredActive(params);
    bool const first = ColorFilmStage::needsFirstPixelPass(params);
    bool const spatial = ColorFilmStage::needsSpatialPass(params);
    bool const last = ColorFilmStage::needsLastPixelPass(*this, parameters);
    if (!infrared && !first && !spatial && !last)
    {
        // Nothing to render: the input is the output.
        if (parameters.currentOutput)
            return deliver(parameters, input);
        return BFResult::kSuccess;
    }

    // The table has 10000 entries, so entry 0 stands for input 0 and entry 9999 for 1. If it
    // cannot be filled it is dropped, since a plain ramp would pass for a valid table.
    if (IsToneCurveActive(params))
    {
        toneTable = MakeRampImage(input->organization, 10000);
        if (!fillColorToneTable(parameters, nullptr, *toneTable))
            toneTable.reset();
    }
    bool const strips = ColorFilmStage::stripsActive(params);
    bool const prepass = FilmSimulatorUtils::isColourFilterActive(params);
    bool const toning = IsSplitToningActive(params);
    // Toning needs the way back from sRGB, for RGB and for gray, but not the way there, hence the
    // different conditions.
    prepareTransforms(*input, strips || prepass || infrared, strips || prepass || toning || infrared, false, toning);

    std::vector<double> weights;
    // The weights have to stand in the order of the passes below and leave out those that do not
    // run, because next hands them out one by one.
    for (auto [runs, weight] : {std::pair<bool, double>{infrared, 1.0}, {first, 10.0}, {spatial, 100.0}, {last, 10.0}})
        if (runs)
            weights.push_back(weight);
    PassProgress passes(progress, weights);
    int const tasks = std::max(1, parameters.taskCount);
    std::shared_ptr<BFImageBuffer> current = input;
    auto run = [&](std::vector<std::shared_ptr<RenderStageTask>> list) {
        return ProcessTasks(passes.next(), cache, list);
    };

    if (infrared)
    {
        // The infrared copy goes into its own member and current still points at the input, so the
        // first pixel pass starts from the unchanged picture.
        infraredSource = makeLike(*input, input->area);
        passSource = input;
        BFResult const r = run(DivideIntoStripTasks<FillColorIRCopyTask>(tasks, &parameters, infraredSource.get(), this));
        if (r.code != BFResult::kSuccess)
            return r;
    }
    if (first)
    {
        // The first pass covers the whole input area, not just the output, because the spatial
        // pass also reads pixels beyond the output's edge.
        auto out = makeLike(*input, input->area);
        passSource = current;
        BFResult const r = run(DivideIntoStripTasks<ColorFilmFirstPixelTask>(tasks, &parameters, out.get(), this));
        if (r.code != BFResult::kSuccess)
            return r;
        current = out;
    }
    if (spatial)
    {
        // A pass that reads neighbouring pixels needs a separate target; in place it would read
        // pixels already changed. From here on the image covers only the output area.
        auto out = makeLike(*input, outputArea);
        passSource = current;
        BFResult const r = run(DivideIntoSquareTasks<ColorFilmSpatialTask>(tasks, &parameters, out.get(), this));
        if (r.code != BFResult::kSuccess)
            return r;
        current = out;
    }
    if (last)
    {
        // In place only on an image of this stage's own: the input may be a
        // cached result that must not change.
        bool const inPlace = current != input && current->area == outputArea;
        // Without a spatial pass the current image still has the input's area, margin included; if
        // that differs from the output area, a new image is made.
        auto out = inPlace ? current : makeLike(*input, outputArea);
        passSource = current;
        BFResult const r = run(DivideIntoStripTasks<ColorFilmLastPixelTask>(tasks, &parameters, out.get(), this));
        if (r.code != BFResult::kSuccess)
            return r;
        current = out;
    }
    return deliver(parameters, current);
}

// Keeps a gray image beside the colour one: the first pass starts from the input, the optional
// spatial pass makes a new gray image, and the last pass writes the final colour pixels. First and
// last pass run in every case, so there is no shortcut for an unchanged picture as in colour film.
BFResult LumivaneRenderStage::processBlackAndWhite(RenderParameters& parameters,
                                                   std::shared_ptr<ProgressUpdateSink> const& progress,
                                                   ActiveItemRenderCacheInterface& cache)
{
    MediaParams const& params = *parameters.params;
    std::shared_ptr<BFImageBuffer> const input = parameters.currentInput;
    IntRect const outputArea = parameters.stageOutputArea.IsEmpty() ? input->area : parameters.stageOutputArea;

    if (IsToneCurveActive(params))
    {
        // The table here has a single gray channel, where colour film uses the channels of its
        // input.
        toneTable = MakeRampImage(PixelOrganization(ColorModelGray, 1, false), 10000);
        if (!fillToneTable(parameters, nullptr, *toneTable))
            toneTable.reset();
    }
    bool const prepass = FilmSimulatorUtils::isColourFilterActive(params);
    bool const toning = IsSplitToningActive(params);
    // The ways from RGB to sRGB and from gray sRGB back are made in every case; the other two
    // depend on the colour filter and on toning.
    prepareTransforms(*input, true, prepass || toning, toning, true);

    PixelOrganization grayOrg(ColorModelGray, 1, input->organization.hasAlpha);
    grayOrg.SetColorSpace(ColorManager::kProPhotoRGB);
    // The gray image is a member because a task list takes only one output pointer, and that one
    // is the colour image. It covers the input area so that the spatial pass has its margin.
    grayImage = std::make_shared<BFImageBuffer>(grayOrg, input->area, 4);
    bool const spatial = BlackAndWhiteStage::needsSpatialPass(params);
    std::vector<double> weights{10.0};
    if (spatial)
        weights.push_back(100.0);
    weights.push_back(10.0);
    PassProgress passes(progress, weights);
    int const tasks = std::max(1, parameters.taskCount);
    auto run = [&](std::vector<std::shared_ptr<RenderStageTask>> list) {
        return ProcessTasks(passes.next(), cache, list);
    };

    auto firstOut = makeLike(*input, input->area);
    passSource = input;
    BFResult r = run(DivideIntoStripTasks<BlackAndWhiteFirstPixelTask>(tasks, &parameters, firstOut.get(), this));
    if (r.code != BFResult::kSuccess)
        return r;
    if (spatial)
    {
        // The spatial pass gets its own target, as it reads grayImage around each pixel while it
        // writes.
        spatialGrayImage = std::make_shared<BFImageBuffer>(grayOrg, outputArea, 4);
        r = run(DivideIntoSquareTasks<BlackAndWhiteSpatialTask>(tasks, &parameters, spatialGrayImage.get(), this));
        if (r.code != BFResult::kSuccess)
            return r;
        // The last pass finds its gray values in the same member whether or not the spatial pass
        // ran; after it they cover just the output area.
        grayImage = spatialGrayImage;
    }
    // The first pass's image belongs to this stage, so it may be written again when its area fits.
    // passSource still points at the input during the last pass.
    auto out = firstOut->area == outputArea ? firstOut : makeLike(*input, outputArea);
    r = run(DivideIntoStripTasks<BlackAndWhiteLastPixelTask>(tasks, &parameters, out.get(), this));
    if (r.code != BFResult::kSuccess)
        return r;
    return deliver(parameters, out);
}
