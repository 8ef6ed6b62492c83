/*
 * Renders the basic panel for one layer: it checks the input, derives the colour and tone tables
 * from the edit, and lets either the device or the processor apply them. Process picks a path by
 * engine version and ends in ProcessPath, which calls Prepare, fills the tone parameters, tries
 * the device and otherwise runs the pixel tasks and then clarity. Both ways end with the ProPhoto
 * gamma. The tasks are given the stage itself, so dng, tone and useRawColor have to be complete
 * before the tasks start and stay unchanged while they run. Task failures and aborts travel as
 * BFResult codes.
 */
#include "BasicPanelStage.h"

#include "ColorManager.h"

#include "AbortTester.h"
#include "AutoAnalysis.h"
#include "BFImageBuffer.h"
#include "BasicPanelClarity.h"
#include "BasicPanelToneFill.h"
#include "ClarityTask.h"
#include "ColourMatrices.h"
#include "CopyImageRows.h"
#include "Dehaze.h"
#include "Dng1dConcatenate.h"
#include "Dng1dIdentity.h"
#include "DngCameraProfile.h"
#include "DngColorRender.h"
#include "DngColorSpec.h"
#include "DngFunctionExposureRamp.h"
#include "DngFunctionExposureTone.h"
#include "DngNegative.h"
#include "DngSpaceProPhoto.h"
#include "DngSplineSolver.h"
#include "DngToneCurveAcr3Default.h"
#include "EditValue.h"
#include "FilmSimulatorWhiteBalance.h"
#include "IsotemperatureTable.h"
#include "LensDefringe.h"
#include "LogToConsole.h"
#include "LumivaneRenderPipeline.h"
#include "MakeStripTasks.h"
#include "MakeTileTasks.h"
#include "MediaCacheInterface.h"
#include "ParameterRegistry.h"
#include "PixelBasicStageTask.h"
#include "PixelBasicStageTask_AfterShadowHighlight.h"
#include "PixelBasicStageTask_BeforeShadowHighlight.h"
#include "ProPhotoGammaTask.h"
#include "ProgressRange.h"
#include "RawTempTintSetup.h"
#include "RenderAbortException.h"
#include "RenderParameters.h"
#include "RunBasicPanelOnGPU.h"
#include "ToneCurveStep.h"
#include "ToneCurveTables.h"

#include <QDebug>
#include <QElapsedTimer>

#include <algorithm>
#include <cmath>
#include <new>

namespace {


constexpr int kEnableBasic = fourCharCode("BScn");
constexpr int kTemperature = fourCharCode("CFte");
constexpr int kTint = fourCharCode("CFti");
constexpr int kHaze = fourCharCode("Cdhz");

// The basic panel's own keys, between the "AllG" keys and the detail categories.
constexpr int kPanelKeys[] = {
    fourCharCode("FiMO"), fourCharCode("BScn"), fourCharCode("CFex"), fourCharCode("CFbc"),
    fourCharCode("CFbw"), fourCharCode("CFbb"), fourCharCode("Cdhz"), fourCharCode("CFvb"),
    fourCharCode("BAsa"), fourCharCode("CFcl"), fourCharCode("CFcs"), fourCharCode("CFch"),
    fourCharCode("CCeh"), fourCharCode("CCf1"), fourCharCode("CCf2"), fourCharCode("CCf3"),
    fourCharCode("CCf4"), fourCharCode("CCf5"), fourCharCode("CCf6"), fourCharCode("DynC"),
    fourCharCode("TEn2"), fourCharCode("TEn3"), fourCharCode("TEn4"), fourCharCode("TEn5"),
    fourCharCode("TEn6"), fourCharCode("TEn7"), fourCharCode("TEn8"), fourCharCode("TEn9"),
    fourCharCode("TEna"), fourCharCode("TEnb"), fourCharCode("TEnc"), fourCharCode("TEnd"),
    fourCharCode("TEne"), fourCharCode("TEnf"), fourCharCode("TEng")};

QList<int> ParameterKeys()
{
    // Whole categories are taken from the registry, so a parameter added there joins this list
    // without a change here; the panel's own keys and the four keys at the end are named one by
    // one.
    ParameterRegistry const& registry = ParameterRegistry::instance();
    QList<int> keys = registry.parametersInCategory(fourCharCode("AllG"));
    for (int key : kPanelKeys)
        keys.append(key);
    keys.append(registry.parametersInCategory(fourCharCode("DFGr")));
    keys.append(registry.parametersInCategory(fourCharCode("Shrp")));
    keys.append(registry.parametersInCategory(fourCharCode("NsRd")));
    keys << fourCharCode("20hi") << fourCharCode("20sh") << fourCharCode("20wh") << fourCharCode("20bl");
    return keys;
}

// The margin of the default defringe settings, so that the defringe stage
// after this one has the pixels it reads around every block.
float DefaultDefringeMargin()
{
    return LensDefringe::DefaultMaximumMargin();
}

// The rendered image's white-balance mired value for the temperature slider.
double MiredForSlider(double temperatureSlider)
{
    // Sliders from -100 to 100 run over the table from row 26 down to row 2, with row 14 in the
    // middle. A slider of 30 gives 14 - 3.6 = 10.4, which is 0.6 of row 10 plus 0.4 of row 11.
    double const n = std::clamp(temperatureSlider / -100.0 * 12.0 + 14.0, 2.0, 26.0);
    int const lo = int(std::floor(n));
    int const hi = int(std::ceil(n));
    double const low = IsotemperatureTable::row(lo).mired;
    // On a whole row both weights below would be 0 and the result 0 mired, which the caller
    // divides by.
    if (lo == hi)
        return low;
    return low * (hi - n) + IsotemperatureTable::row(hi).mired * (n - lo);
}

// Runs the tasks; an abort pending before the first task comes back as 1 like
// any other abort.
BFResult RunTasks(std::shared_ptr<ProgressUpdateSink> progress, ActiveItemRenderCacheInterface& cache,
                  std::vector<std::shared_ptr<RenderStageTask>>& tasks)
{
    try
    {
        // Aborts and lack of memory end here as codes, so callers can chain their steps on the
        // result's code alone.
        return RenderStage::ProcessTasks(std::move(progress), cache, tasks);
    }
    catch (RenderAbortException const&)
    {
        return BFResult(BFResult::kAborted);
    }
    catch (std::bad_alloc const&)
    {
        return BFResult(BFResult::kOutOfMemory);
    }
}

// An input that is not linear ProPhoto is no error (the output stays empty);
// a linear ProPhoto input that is not interleaved float cannot be rendered.
BFResult NotPreparedResult(RenderParameters const& p)
{
    // Prepare drops the output on both refusals, so the input's colour space is what tells them
    // apart.
    bool const linear = p.currentInput && p.currentInput->organization.colorSpace == ColorManager::kLinearProPhotoRGB;
    return BFResult(linear ? BFResult::kFailure : BFResult::kSuccess);
}

// Refreshes the stage's GPU record, keeping the exposure ramp already in it,
// and offers the layer to the GPU engine: true when the engine rendered it.
bool RunOnGpu(BasicPanelStage& stage, RenderParameters& p)
{
    // The copy is taken before FillGpuArguments gets the record. The ramp was worked out in
    // PrepareRaw from the render's exposure and black, and its four values are put back so that
    // the refill cannot lose them.
    BasicPanelGpuArguments const ramp = stage.gpuArguments;
    FillGpuArguments(stage, stage.gpuArguments);
    stage.gpuArguments.expRamp_fSlope = ramp.expRamp_fSlope;
    stage.gpuArguments.expRamp_fBlack = ramp.expRamp_fBlack;
    stage.gpuArguments.expRamp_fRadius = ramp.expRamp_fRadius;
    stage.gpuArguments.expRamp_fQScale = ramp.expRamp_fQScale;

    std::shared_ptr<GPDevice> device;
    return RunBasicPanelOnGPU(p, stage.gpuArguments, stage.layer, stage.dng, stage.tone, stage.useRawColor, device) ==
           0;
}

}  // namespace

BasicPanelStage::BasicPanelStage(LumivaneRenderPipeline* pipeline_, int layer_)
    : RenderStage(pipeline_, QStringLiteral("BasicPanel")), lumivanePipeline(pipeline_)
{
    layer = layer_;
    cacheable = true;
    parameterKeys = ParameterKeys();
}

BasicPanelStage::~BasicPanelStage() = default;

std::vector<std::shared_ptr<RenderStageTask>> BasicPanelStage::DivideIntoTasks(int, RenderParameters*)
{
    // Process builds its own task lists pass by pass, because later passes depend on the result of
    // earlier ones.
    return {};
}

void BasicPanelStage::RequiredInputArea(IntRect const& outputArea, IntRect const&, RenderParameters const& parameters,
                                        Vector2<int>&, IntRect& inputArea)
{
    // The widest of the three reaches decides; they are not added up. For reaches of 8, 3 and 40
    // the input grows by 40 pixels on each side.
    float margin = float(ToneCurveStep::RequiredMargin(parameters, false));
    margin = std::max(margin, DefaultDefringeMargin());
    if (parameters.params)
    {
        float const clarity = ClarityRadius(*parameters.params, true, parameters.fullSourceArea,
                                            float(parameters.inverseScale));
        margin = std::max(margin, std::max(clarity, 0.0f));
    }
    inputArea = outputArea.Expanded(int(margin));
}

double BasicPanelStage::RelativeCost(RenderParameters const& parameters)
{
    return IsClarityActive(parameters) ? 11.0 : 1.0;
}

void BasicPanelStage::ResetBlocks()
{
    // PrepareRaw sets this to true and no other step of the stage sets it back, so a stage that
    // rendered a raw layer before would otherwise keep it.
    useRawColor = false;
    dng = BasicDngTables();
    tone = BasicToneParameters();
    float const initial[8] = {0.0f, 1.0f, 0.5f, 0.3f, 0.7f, 0.0f, 1.0f, 1.0f};
    std::copy(initial, initial + 8, toneAnalysis);
    // RunOnGpu carries the ramp fields over from this record; without the reset a rendered picture
    // would inherit the ramp of an earlier raw run.
    gpuArguments = BasicPanelGpuArguments{};
}

bool BasicPanelStage::Prepare(RenderParameters& p, DngColorRender& render, Path path)
{
    // A reused stage starts every run from fresh blocks, dehaze off.
    ResetBlocks();
    std::shared_ptr<BFImageBuffer> const input = p.currentInput;
    if (!input || input->organization.colorSpace != ColorManager::kLinearProPhotoRGB)
    {
        p.currentOutput.reset();
        return false;
    }
    // The kernels read interleaved float samples only; anything else would be
    // misread, so it fails the stage (see Process).
    if (input->bytesPerSample != 4 || input->IsPlanar())
    {
        p.currentOutput.reset();
        return false;
    }

    // The output copies the input's organization, so alpha, the channel count and the raw state in
    // auxData go along with it.
    PixelOrganization organization = input->organization;
    organization.SetColorSpace(ColorManager::kLinearProPhotoRGB);
    // Covers stageOutputArea, while the input may extend beyond it by the margin of
    // RequiredInputArea.
    p.currentOutput = std::make_shared<BFImageBuffer>(organization, p.stageOutputArea, 4, input->userFlag);

    MediaParams const& params = *p.params;
    bool const enabled = EditValue::readBool(params, kEnableBasic);
    double const haze = EditValue::readDouble(params, kHaze);
    // The single-pass path dehazes even with the panel switched off; the split path asks for the
    // switch as well. A haze of 0 skips the setup and leaves dehaze off.
    if (haze != 0.0 && (path == Path::Single || enabled))
        dng.dehazeEnabled = Dehaze::setupDehaze(dng.dehazeStrength, haze);

    // Asked of the source image, since the working image has passed the linear ProPhoto test above
    // and can no longer tell raw from rendered.
    bool const rawSource = p.inputImage && p.inputImage->organization.colorSpace == ColorManager::kCameraNative;
    if (layer == 0 && rawSource)
        PrepareRaw(p, render, path);
    else
        PrepareRendered(p);
    return true;
}

void BasicPanelStage::PrepareRaw(RenderParameters& p, DngColorRender& render, Path path)
{
    useRawColor = true;
    // The raw colour state travels in the layout's byte vector; the working
    // image may have dropped it, the source image still holds it.
    std::vector<unsigned char> const* bytes = &p.currentInput->organization.auxData;
    if (bytes->empty() && p.inputImage)
        bytes = &p.inputImage->organization.auxData;
    render.deserialize(std::vector<char>(bytes->begin(), bytes->end()));
    DngNegative negative;
    render.negative(negative);
    DngCameraProfile profile;
    render.cameraProfile(profile);

    MediaParams const& params = *p.params;
    // Single-channel raw has no colour to balance: it keeps the matrix of the fresh block and gets
    // no profile maps.
    if (p.currentInput->organization.colorChannels > 1)
    {
        bool const enabled = EditValue::readBool(params, kEnableBasic);
        double const t = enabled ? EditValue::readDouble(params, kTemperature) : 0.0;
        double const u = enabled ? EditValue::readDouble(params, kTint) : 0.0;
        // The white and the camera-to-ProPhoto matrix the temperature and
        // tint stage converted the camera's values with.
        double x = 0.0, y = 0.0;
        RawTempTintSetup::AdjustedWhite(render, t, u, x, y);
        DngColorSpec spec(negative, profile);
        // The white has to be set before cameraToPCS, whose matrix depends on it. If the spec or
        // the white is refused, or the product is empty, colorMatrix keeps its initial value.
        if (spec.isValid() && spec.setWhiteXY(x, y))
        {
            DngMatrix const toProPhoto = DngSpaceProPhoto::matrixFromPCS() * spec.cameraToPCS();
            if (!toProPhoto.isEmpty())
                dng.colorMatrix = toProPhoto;
        }
        PrepareProfileMaps(profile, x, y);
    }

    double const exposure = render.doubleValue(QStringLiteral("BExp"));
    // The split path puts a tiny fixed black here instead of the recorded one.
    double const black = path == Path::Split ? 0.0001 : render.doubleValue(QStringLiteral("BBlk"));
    // The first argument is 1 for exposures of 0 and below, 0.5 for +1 and 0.25 for +2: a stop
    // halves the level that becomes white. Negative exposure is left to exposureTone below, which
    // gets the value unclamped.
    DngFunctionExposureRamp const ramp(1.0 / std::pow(2.0, std::max(exposure, 0.0)), black, black);
    dng.exposureRampTable.initialize(ramp);
    // The same ramp as plain numbers: the device gets these four values, the processor the table
    // built above.
    gpuArguments.expRamp_fSlope = float(ramp.slope());
    gpuArguments.expRamp_fBlack = float(ramp.black());
    gpuArguments.expRamp_fRadius = float(ramp.radius());
    gpuArguments.expRamp_fQScale = float(ramp.qScale());

    // The profile's own tone curve, else the default curve for scene-referred
    // data.
    DngSplineSolver profileCurve;
    for (auto const& point : profile.toneCurve)
        profileCurve.add(point.first, point.second);
    Dng1dFunction const* curve = &Dng1dIdentity::instance();
    // solve is tried only for a curve the profile declares valid. If it fails, the choice goes on
    // as if there were no curve: the default for reference 0, else the identity.
    if (profile.hasValidToneCurve() && profileCurve.solve())
        curve = &profileCurve;
    else if (negative.colorimetricReference == 0)
        curve = &DngToneCurveAcr3Default::instance();
    DngFunctionExposureTone const exposureTone(exposure);
    // curve may point at the local profileCurve, so the table has to be filled while that object
    // lives. One table for both functions costs the kernels a single lookup per channel.
    dng.toneTable.initialize(Dng1dConcatenate(exposureTone, *curve));
}

void BasicPanelStage::PrepareProfileMaps(DngCameraProfile const& profile, double whiteX, double whiteY)
{
    std::pair<DngHueSatMap const*, char const*> const maps[] = {{&profile.hueSatMap1, "hue/saturation map 1"},
                                                                {&profile.hueSatMap2, "hue/saturation map 2"},
                                                                {&profile.lookTable, "look table"}};
    // An empty map is normal and passes silently; a map with data but no valid grid is reported,
    // and the isValid tests below and in the kernels keep it out of the picture.
    for (auto const& map : maps)
        if (!map.first->isEmpty() && !map.first->isValid())
            LogToConsole(QStringLiteral("Basic panel: the camera profile's %1 has %2 x %3 x %4 divisions (hue, "
                                        "saturation, value), which make no valid grid; it is skipped")
                             .arg(QLatin1String(map.second))
                             .arg(map.first->hueDivisions())
                             .arg(map.first->satDivisions())
                             .arg(map.first->valDivisions()));

    dng.hueSatMap = profile.hueSatMapForWhite(whiteX, whiteY);
    dng.lookTable = profile.lookTable;
    auto encodingTables = [](int encoding, std::unique_ptr<Dng1dTable>& encode, std::unique_ptr<Dng1dTable>& decode) {
        auto in = std::make_unique<Dng1dTable>();
        auto out = std::make_unique<Dng1dTable>();
        // Both tables are handed over together or not at all, so a map ends up with an encoder and
        // a decoder or with two null pointers, never with half a pair.
        if (!DngHueSatMap::buildEncodingTables(encoding, *in, *out))
            return;
        encode = std::move(in);
        decode = std::move(out);
    };
    if (dng.hueSatMap.isValid())
        encodingTables(profile.hueSatMapEncoding, dng.hueSatEncodeTable, dng.hueSatDecodeTable);
    if (dng.lookTable.isValid())
        encodingTables(profile.lookTableEncoding, dng.lookEncodeTable, dng.lookDecodeTable);
}

void BasicPanelStage::PrepareRendered(RenderParameters& p)
{
    MediaParams const& params = *p.params;
    bool const enabled = EditValue::readBool(params, kEnableBasic);
    double const t = enabled ? EditValue::readDouble(params, kTemperature) : 0.0;
    double const u = enabled ? EditValue::readDouble(params, kTint) : 0.0;
    // Neutral sliders leave early with an identity matrix and the flag off, which also makes
    // AfterToneScale leave out its forward tone curve.
    if (t == 0.0 && u == 0.0)
    {
        dng.colorMatrix = DngMatrix::identity(3);
        dng.whiteBalanceMatrixActive = false;
        return;
    }
    // Mired is a million divided by kelvin: 200 mired give 5000 K.
    double const kelvin = 1.0e6 / MiredForSlider(t);
    std::vector<float> matrix(9, 0.0f);
    std::vector<float> cameraWhite(3, 0.0f);
    // A tint slider of 40 goes in as 150 * 40 / 100 = 60.
    FilmSimulatorUtils::whiteBalanceMatrix(ColorManager::kLinearProPhotoRGB, matrix, cameraWhite, float(kelvin),
                                           float(150.0 * u / 100.0));
    applyTemperatureTint(matrix, matrix, float(t), float(u));
    dng.colorMatrix = DngMatrix(3, 3, std::vector<double>(matrix.begin(), matrix.begin() + 9));
    dng.whiteBalanceMatrixActive = true;
}

BFResult BasicPanelStage::RunClarity(RenderParameters& p, std::shared_ptr<ProgressUpdateSink> progress,
                                     ActiveItemRenderCacheInterface& cache)
{
    p.currentInput = p.currentOutput;
    // Squares read a neighbourhood that reaches into other squares: they read
    // a snapshot of the pixel result, so that no square sees another's output.
    auto snapshot = std::make_shared<BFImageBuffer>(p.currentOutput->organization, p.currentOutput->area, 4,
                                                    p.currentOutput->userFlag);
    // The copy must be finished before the first task starts, since the tasks write to
    // currentOutput.
    CopyImageRows(*snapshot, *p.currentOutput, snapshot->area);
    std::vector<std::shared_ptr<RenderStageTask>> tasks =
        DivideIntoClarityTasks(ClaritySquareCount(p.currentOutput->area), &p, p.currentOutput.get());
    for (auto const& task : tasks)
        static_cast<ClarityTask&>(*task).source = snapshot;
    return RunTasks(std::move(progress), cache, tasks);
}

void BasicPanelStage::LogTiming(RenderParameters const& p, BFImageBuffer const* input, qint64 elapsed, bool gpu) const
{
    if (p.kind != 0 && p.kind != 1)
        return;
    int const width = input ? input->Width() : 0;
    int const height = input ? input->Height() : 0;
    // The placeholders are filled by number, so elapsed, the third argument, appears last in the
    // text, after %4 and %5.
    qDebug().noquote() << QStringLiteral("BasicPanelStage (%1,%2) - %4 ran in %5 in %3 ms")
                              .arg(width)
                              .arg(height)
                              .arg(elapsed)
                              .arg(MediaCacheInterface::kindName(p.kind))
                              .arg(gpu ? QStringLiteral("GPU") : QStringLiteral("CPU"));
}

BFResult BasicPanelStage::Process(RenderParameters& p, std::shared_ptr<ProgressUpdateSink> progress,
                                  ActiveItemRenderCacheInterface& cache)
{
    // Memory for the output or the tone blocks can run out before any task runs.
    try
    {
        return ProcessSinglePass(p, std::move(progress), cache);
    }
    catch (std::bad_alloc const&)
    {
        return BFResult(BFResult::kOutOfMemory);
    }
}

BFResult BasicPanelStage::ProcessSinglePass(RenderParameters& p, std::shared_ptr<ProgressUpdateSink> progress,
                                            ActiveItemRenderCacheInterface& cache)
{
    if (!p.params)
        return BFResult(BFResult::kFailure);
    // The version is asked for this layer by number, as setCurrentLayer has not run yet. Version 2
    // takes the single pass, version 3 the split path.
    if (p.params->processEngineVersion(layer) >= 3)
        return ProcessWithToneScale(p, progress, cache);
    return ProcessPath(p, std::move(progress), cache, Path::Single);
}

BFResult BasicPanelStage::ProcessWithToneScale(RenderParameters& p, std::shared_ptr<ProgressUpdateSink> progress,
                                               ActiveItemRenderCacheInterface& cache)
{
    try
    {
        return ProcessSplit(p, std::move(progress), cache);
    }
    catch (std::bad_alloc const&)
    {
        return BFResult(BFResult::kOutOfMemory);
    }
}

BFResult BasicPanelStage::ProcessSplit(RenderParameters& p, std::shared_ptr<ProgressUpdateSink> progress,
                                       ActiveItemRenderCacheInterface& cache)
{
    if (!p.params)
        return BFResult(BFResult::kFailure);
    return ProcessPath(p, std::move(progress), cache, Path::Split);
}

BFResult BasicPanelStage::ProcessPath(RenderParameters& p, std::shared_ptr<ProgressUpdateSink> progress,
                                      ActiveItemRenderCacheInterface& cache, Path path)
{
    // Comes before Prepare and the fill functions read edit values, so that the reads below are
    // for this layer.
    p.params->setCurrentLayer(layer);
    // Holds the first input for the log lines at the end: RunClarity and RunSplitPasses point
    // p.currentInput at other images.
    std::shared_ptr<BFImageBuffer> const heldInput = p.currentInput;
    QElapsedTimer timer;
    timer.start();

    DngColorRender render;
    if (!Prepare(p, render, path))
    {
        LogTiming(p, heldInput.get(), timer.elapsed(), false);
        return NotPreparedResult(p);
    }

    bool const clarity = IsClarityActive(p);
    // With clarity the pixel pass reports the first 5 percent and clarity works in the rest.
    // Without it rangeA spans everything and rangeB shrinks to the single point 1.0.
    double const split = clarity ? 0.05 : 1.0;
    auto rangeA = std::make_shared<ProgressRange>(progress, 0.0, split);
    auto rangeB = std::make_shared<ProgressRange>(progress, split, 1.0);

    // The named empty list gives the reference below something to bind to that outlives the fill
    // when there is no pipeline.
    QVector<GlobalStatistics> const none;
    QVector<GlobalStatistics> const& statistics = lumivanePipeline ? lumivanePipeline->globalStatistics : none;
    // Has to follow Prepare, which clears tone and decides useRawColor; filled earlier, the values
    // would be wiped by the reset.
    if (path == Path::Single)
        FillToneParameters(*this, *p.params, render, statistics, tone, useRawColor);
    else
        FillSplitToneParameters(*this, *p.params, render, statistics, tone, useRawColor);
    // The kernels, the clarity squares and the device all leave linear
    // light. Labelled ProPhoto as it is, the film stage and the packing would
    // read it as gamma-coded and darken every picture: it is encoded first,
    // after clarity, so that the device (which renders clarity with the
    // pixels) and the processor give the same picture.
    if (RunOnGpu(*this, p))
    {
        // Clarity is already in a device result, so the encoding is all that is left; calling
        // RunClarity here would apply it twice.
        BFResult const encoded = EncodeProPhotoGamma(p, rangeB, cache);
        LogTiming(p, heldInput.get(), timer.elapsed(), true);
        return encoded;
    }

    // Comes before any task is made, since the tasks are built around p.currentOutput.
    WriteOverWritableInput(p);
    BFResult result = path == Path::Single ? RunPixelPass(p, rangeA, cache) : RunSplitPasses(p, rangeA, cache);
    // Each later step needs the success of the one before, so the first failure or abort is the
    // code that comes back, and the pixels of a failed pass keep their linear label.
    if (result.code == BFResult::kSuccess && clarity)
        result = RunClarity(p, rangeB, cache);
    if (result.code == BFResult::kSuccess)
        result = EncodeProPhotoGamma(p, rangeB, cache);

    LogTiming(p, heldInput.get(), timer.elapsed(), false);
    return result;
}

void BasicPanelStage::WriteOverWritableInput(RenderParameters& p)
{
    // The processor's kernels read each row before they write it: an input
    // of the output's own layout that nothing else holds takes the result.
    // Rows with alpha are written against the input's alpha, so those keep
    // their own output.
    std::shared_ptr<BFImageBuffer> const& input = p.currentInput;
    std::shared_ptr<BFImageBuffer> const& output = p.currentOutput;
    if (!p.currentInputWritable || !input || !output || input.get() == output.get() ||
        input->organization.hasAlpha)
        return;
    // Everything that describes the buffer must match, since later steps take it for the output
    // that Prepare allocated. An input of 1040 x 840 around an output of 1000 x 800 fails on the
    // area at once.
    if (input->area != output->area || input->IsPlanar() || output->IsPlanar() ||
        input->bytesPerSample != output->bytesPerSample || input->rowStride != output->rowStride ||
        input->pixelStride != output->pixelStride || input->channelStride != output->channelStride ||
        input->organization.totalChannels != output->organization.totalChannels ||
        input->organization.colorChannels != output->organization.colorChannels ||
        input->organization.hasAlpha != output->organization.hasAlpha ||
        input->organization.ColorStart() != output->organization.ColorStart() ||
        input->organization.colorSpace != output->organization.colorSpace || input->maxValue != output->maxValue ||
        input->userFlag != output->userFlag)
        return;
    // input and output are references to the fields of p, so output names the input buffer from
    // here on, and the buffer Prepare made loses this reference.
    p.currentOutput = input;
}

BFResult BasicPanelStage::EncodeProPhotoGamma(RenderParameters& p, std::shared_ptr<ProgressUpdateSink> progress,
                                              ActiveItemRenderCacheInterface& cache)
{
    if (!p.currentOutput)
        return BFResult(BFResult::kSuccess);
    std::vector<std::shared_ptr<RenderStageTask>> tasks =
        MakeStripTasks<ProPhotoGammaTask>(p.taskCount, &p, p.currentOutput.get(), this);
    BFResult const result = RunTasks(std::move(progress), cache, tasks);
    // Label and values change together: after a failure the image may be partly encoded, and it
    // keeps the linear label.
    if (result.code == BFResult::kSuccess)
        p.currentOutput->organization.SetColorSpace(ColorManager::kProPhotoRGB);
    return result;
}

BFResult BasicPanelStage::RunPixelPass(RenderParameters& p, std::shared_ptr<ProgressUpdateSink> progress,
                                       ActiveItemRenderCacheInterface& cache)
{
    std::vector<std::shared_ptr<RenderStageTask>> tasks = DivideIntoPixelTasks(p.taskCount, &p, p.currentOutput.get());
    return RunTasks(std::move(progress), cache, tasks);
}

BFResult BasicPanelStage::RunSplitPasses(RenderParameters& p, std::shared_ptr<ProgressUpdateSink> progress,
                                         ActiveItemRenderCacheInterface& cache)
{
    ToneCurveStep step(new AutoAnalysis);
    std::vector<std::shared_ptr<RenderStageTask>> before =
        DivideIntoBeforeShadowHighlightTasks(p.taskCount, &p, p.currentOutput.get());
    BFResult result = RunTasks(progress, cache, before);
    if (result.code == BFResult::kSuccess)
    {
        // The tone step takes the first half's result as its input. It may leave p.currentOutput
        // pointing elsewhere, so the assignment is repeated after it and the second half reads the
        // toned image.
        p.currentInput = p.currentOutput;
        bool const toned = step.Run(p, progress, cache, nullptr, nullptr);
        p.currentInput = p.currentOutput;
        // A failed tone mapping may have left the image partly processed.
        if (!toned)
            result = BFResult(BFResult::kFailure);
    }
    if (result.code == BFResult::kSuccess)
    {
        // Built after the tone step, since the tasks take p.currentOutput as it is then. Input and
        // output are now the same image, which the kernels allow because they read each row before
        // they write it; its alpha simply stays in place.
        std::vector<std::shared_ptr<RenderStageTask>> after =
            DivideIntoAfterShadowHighlightTasks(p.taskCount, &p, p.currentOutput.get());
        result = RunTasks(progress, cache, after);
    }
    return result;
}

std::vector<std::shared_ptr<RenderStageTask>> BasicPanelStage::DivideIntoPixelTasks(int stripCount,
                                                                                    RenderParameters* parameters,
                                                                                    BFImageBuffer* output)
{
    return MakeStripTasks<PixelBasicStageTask>(stripCount, parameters, output, this);
}

std::vector<std::shared_ptr<RenderStageTask>> BasicPanelStage::DivideIntoClarityTasks(int count,
                                                                                      RenderParameters* parameters,
                                                                                      BFImageBuffer* output)
{
    // The squares are the filter's windows: they are never cut finer.
    std::vector<std::shared_ptr<RenderStageTask>> tasks =
        MakeTileTasks<ClarityTask>(count, parameters, output, this, false);
    // useRawColor is decided in Prepare, so tasks made before it would treat a raw layer's clarity
    // amount as a rendered one's.
    for (auto const& task : tasks)
        static_cast<ClarityTask&>(*task).legacyRaw = useRawColor;
    return tasks;
}

std::vector<std::shared_ptr<RenderStageTask>> BasicPanelStage::DivideIntoBeforeShadowHighlightTasks(
    int stripCount, RenderParameters* parameters, BFImageBuffer* output)
{
    return MakeStripTasks<PixelBasicStageTask_BeforeShadowHighlight>(stripCount, parameters, output, this);
}

std::vector<std::shared_ptr<RenderStageTask>> BasicPanelStage::DivideIntoAfterShadowHighlightTasks(
    int stripCount, RenderParameters* parameters, BFImageBuffer* output)
{
    // Expects p.currentInput to be the toned image already; RunSplitPasses sets it before it calls
    // this.
    return MakeStripTasks<PixelBasicStageTask_AfterShadowHighlight>(stripCount, parameters, output, this);
}
