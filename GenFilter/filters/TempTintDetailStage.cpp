/*
 * Turns the stage's input, camera data or an already rendered image, into a white-balanced float
 * image in linear ProPhoto and, when the detail panel is active, runs the detail step on it.
 * Process tries the cheap routes first: hand the input on, or let the detail step read it in
 * place; otherwise colour tasks fill a new image. Those tasks find their target in
 * parameters.currentOutput, so it is set before they start. In statistics mode the detail step is
 * left out and the balanced image feeds the owner's global statistics, from which a detail step
 * takes its noise levels.
 */
#include "TempTintDetailStage.h"

#include "ApplyTempTintTask.h"
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "ColourMatrices.h"
#include "ComputeBasicStatisticsStage.h"
#include "DetailPanel.h"
#include "DngColorRender.h"
#include "DummyProgressUpdateSink.h"
#include "EditValue.h"
#include "FilmSimulatorWhiteBalance.h"
#include "HistogramSummaries.h"
#include "IsotemperatureTable.h"
#include "LumivaneRenderPipeline.h"
#include "MakeEmptyProfileWrapper.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"
#include "ProgressRange.h"
#include "RawTempTintSetup.h"
#include "RenderException.h"
#include "RenderParameters.h"
#include "ToneCurveTables.h"

#include <algorithm>
#include <cmath>

namespace {


QList<int> StageKeys()
{
    ParameterRegistry const& registry = ParameterRegistry::instance();
    QList<int> keys = registry.parametersInCategory(fourCharCode("AllG"));
    keys << fourCharCode("BScn") << fourCharCode("CFte") << fourCharCode("CFti");
    keys << registry.parametersInCategory(fourCharCode("Shrp"));
    keys << registry.parametersInCategory(fourCharCode("NsRd"));
    // The noise keys are added by name, from the same list that NoiseKeys gives to callers.
    keys << TempTintDetailStage::NoiseKeys();
    return keys;
}

// The float layout of the white-balanced image: the input's, in linear
// ProPhoto, always with three colour channels (grey camera data becomes
// grey RGB, which is what the conversion writes).
PixelOrganization WorkingOrganization(PixelOrganization const& input)
{
    PixelOrganization org = input;
    org.SetColorSpace(ColorManager::kLinearProPhotoRGB);
    if (org.colorChannels < 3)
    {
        org.colorChannels = 3;
        // The total depends on the alpha channel as well, so it is recomputed with the colour
        // count; otherwise grey with alpha would keep a total too small for three colours.
        org.totalChannels = PixelOrganization::TotalChannelsOf(3, org.hasAlpha);
    }
    return org;
}

// Whether an image of org over image's area would have image's layout.
bool SameLayout(PixelOrganization const& org, BFImageBuffer const& image)
{
    // Used to decide whether the detail step may write over an existing image. The row stride must
    // equal that of a newly laid out image of the same area, so a view with the longer rows of a
    // larger image does not match.
    PixelOrganization const& own = image.organization;
    return image.bytesPerSample == 4 && !image.IsPlanar() && org.colorChannels == own.colorChannels &&
           org.totalChannels == own.totalChannels && org.hasAlpha == own.hasAlpha &&
           org.colorSpace == own.colorSpace && org.ColorStart() == own.ColorStart() &&
           image.rowStride == BFImageBuffer::calculateRowStride(org, image.area, 4);
}

void CopyAlpha(BFImageBuffer const& from, BFImageBuffer& to)
{
    // Samples are read and written as floats below, so anything but 4-byte samples on both sides
    // is left alone, as is a pair in which one image lacks alpha.
    if (!from.organization.hasAlpha || !to.organization.hasAlpha || from.bytesPerSample != 4 ||
        to.bytesPerSample != 4)
        return;
    // The source may carry a margin around the destination, so only the shared area is copied, in
    // image coordinates.
    IntRect const area = from.area.Intersection(to.area);
    int const a = from.organization.AlphaIndex();
    int const b = to.organization.AlphaIndex();
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *TypedSample<float>(to, x, y, b) = *TypedSample<float>(from, x, y, a);
}

}  // namespace

TempTintDetailStage::TempTintDetailStage(LumivaneRenderPipeline* pipeline_, int layer_, bool computeStatistics_)
    : RenderStage(pipeline_, QStringLiteral("TempTintDetail")), computeStatistics(computeStatistics_)
{
    layer = layer_;
    parameterKeys = StageKeys();
    cacheable = true;
}

QList<int> const& TempTintDetailStage::NoiseKeys()
{
    static QList<int> const keys = {fourCharCode("CFnr"), fourCharCode("CFtp"), fourCharCode("CFnp"),
                                    fourCharCode("NPlm"), fourCharCode("NPch"), fourCharCode("NPns"),
                                    fourCharCode("NPhp"), fourCharCode("NPfg"), fourCharCode("NPfr")};
    return keys;
}

LumivaneRenderPipeline* TempTintDetailStage::owner() const
{
    // The cast is unchecked and relies on the constructor, which accepts only this pipeline type.
    // A null pipeline stays null, which is why callers test the result.
    return static_cast<LumivaneRenderPipeline*>(pipeline);
}

std::vector<std::shared_ptr<RenderStageTask>> TempTintDetailStage::DivideIntoTasks(int, RenderParameters*)
{
    // No tasks are offered here: Process starts its own colour tasks and detail step, because the
    // second needs the finished result of the first.
    return {};
}

void TempTintDetailStage::RequiredInputArea(const IntRect& outputArea, const IntRect&,
                                            const RenderParameters& parameters, Vector2<int>&, IntRect& inputArea)
{
    // The camera flag is fixed at true here and in RelativeCost, while Process passes what the
    // input's colour space says.
    inputArea = DetailPanelRequiredArea(outputArea, parameters, true);
}

double TempTintDetailStage::RelativeCost(const RenderParameters& parameters)
{
    return DetailPanelIsActive(parameters, true) ? 101.0 : 1.0;
}

double TempTintDetailStage::TemperatureForSlider(double amount)
{
    // Maps the slider to a fractional table row, reversed: 0 gives row 14, 100 gives row 2 and
    // -100 gives row 26. The clamp holds larger amounts to rows 2 to 26.
    double const n = std::clamp(amount / -100.0 * 12.0 + 14.0, 2.0, 26.0);
    int const low = int(std::floor(n));
    int const high = int(std::ceil(n));
    double mired = IsotemperatureTable::row(low).mired;
    // Interpolates between neighbouring rows in mired rather than in kelvin. An amount of 10 gives
    // n = 12.8, so the result lies 0.8 of the way from row 12 to row 13. A whole n needs no second
    // row.
    if (high != low)
        mired += (double(IsotemperatureTable::row(high).mired) - mired) * (n - double(low));
    // Mired to kelvin: 200 mired is 5000 K.
    return 1.0e6 / mired;
}

bool TempTintDetailStage::HasWork(const MediaParams& params, int layer)
{
    return EditValue::toBool(params.value(fourCharCode("BScn"), layer)) ||
           EditValue::toBool(params.value(fourCharCode("CFsh"), layer)) ||
           EditValue::toBool(params.value(fourCharCode("CFnr"), layer));
}

BFResult TempTintDetailStage::Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                                      ActiveItemRenderCacheInterface& cache)
{
    MediaParams& params = *parameters.params;
    // The readBool and readDouble calls below name no layer, so the current layer has to be set
    // before them.
    params.setCurrentLayer(layer);
    std::shared_ptr<BFImageBuffer> input = parameters.currentInput;
    if (!input)
        return BFResult(BFResult::kFailure);
    bool const camera = input->organization.colorSpace == ColorManager::kCameraNative;

    bool const balance = EditValue::readBool(params, fourCharCode("BScn"));
    // Statistics are computed even when no edit is switched on. Otherwise a camera input is
    // answered with the owner's working image, and any other input with a null output, as in the
    // hand-on case further down.
    if (!computeStatistics && !HasWork(params, layer))
    {
        parameters.currentOutput = camera && owner() ? owner()->workingImage : nullptr;
        return BFResult(BFResult::kSuccess);
    }
    // With the balance switched off both amounts count as zero, whatever values are stored, so the
    // neutral tests below cover that case too.
    double const temperatureAdjust = balance ? EditValue::readDouble(params, fourCharCode("CFte")) : 0.0;
    double const tintAdjust = balance ? EditValue::readDouble(params, fourCharCode("CFti")) : 0.0;
    bool const detail = !computeStatistics && DetailPanelIsActive(parameters, camera);

    // A float input already in linear ProPhoto, with no white balance to
    // apply and no detail step, is the stage's result: it is handed on.
    bool const neutral = temperatureAdjust == 0.0 && tintAdjust == 0.0;
    if (!camera && !computeStatistics && !detail && neutral &&
        input->organization.colorSpace == ColorManager::kLinearProPhotoRGB && input->bytesPerSample == 4 &&
        input->organization.colorChannels == 3)
    {
        parameters.currentOutput.reset();
        return BFResult(BFResult::kSuccess);
    }

    // The white-balanced image; with the detail step it keeps the margin the
    // step reads around the output area.
    IntRect area = parameters.stageOutputArea;
    // Statistics describe the whole input, so the requested output area is ignored for them.
    if (computeStatistics)
        area = input->area;
    else if (detail)
        area = input->area.Intersection(DetailPanelRequiredArea(parameters.stageOutputArea, parameters, camera));
    // The detail step only reads the balanced image: an input that the
    // balance would copy unchanged is read where it is.
    bool const unchanged = !camera && !computeStatistics && neutral && detail &&
                           input->organization.colorSpace == ColorManager::kLinearProPhotoRGB &&
                           input->bytesPerSample == 4 && input->organization.colorChannels == 3 &&
                           area.EnclosedBy(input->area);
    // The second buffer is built on the input over the chosen area and stands in for the balanced
    // image. No colour step has run, so the detail step's progress starts at 0.
    if (unchanged)
        return RunDetailStep(parameters, input, std::make_shared<BFImageBuffer>(*input, area), progress, cache, 0.0);
    auto balanced =
        std::make_shared<BFImageBuffer>(WorkingOrganization(input->organization), area, 4, input->userFlag);
    parameters.currentOutput = balanced;

    // These neutral values stay in force on the paths that compute nothing: a grey camera image,
    // and a rendered input with both amounts at zero.
    DngVector cameraWhite{1.0, 1.0, 1.0};
    DngMatrix matrix = DngMatrix::identity(3);
    std::vector<float> whiteBalance = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    bool applyMatrix = false;
    ColorManager::ColorTransformPtr transform;
    if (camera)
    {
        DngColorRender render;
        // The camera's colour description travels with the image as serialised bytes in its
        // organisation.
        render.deserialize(std::vector<char>(input->organization.auxData.begin(), input->organization.auxData.end()));
        // A grey camera image has no colours to balance: its samples are
        // taken as they are.
        if (input->organization.colorChannels >= 2 &&
            !RawTempTintSetup::Compute(render, temperatureAdjust, tintAdjust, cameraWhite, matrix))
            return BFResult(BFResult::kFailure);
        // Set even when both amounts are zero, because camera colours need the matrix to reach the
        // working space. For a grey image the channel test skips Compute, so the matrix applied is
        // the identity.
        applyMatrix = true;
    }
    else
    {
        // From what the input's samples are: an input already in linear
        // ProPhoto (unpacked straight into it) is only copied.
        ColorManager& manager = ColorManager::instance();
        bool const linear = input->organization.colorSpace == ColorManager::kLinearProPhotoRGB;
        ColorManager::ColorProfilePtr const from =
            linear ? makeEmptyProfileWrapper() : manager.profileFor(input->organization);
        ColorManager::ColorProfilePtr const to =
            linear ? from : manager.standardProfile(ColorManager::kLinearProPhotoRGB);
        transform = manager.getColorTransform(from, input->bytesPerSample, input->maxValue,
                                              input->organization.hasAlpha, to, 4, 1,
                                              balanced->organization.hasAlpha, 0, !linear && !cache.HasItem());
        // Unlike the camera path, a neutral balance leaves applyMatrix false here and the colour
        // transform does all the work.
        if (temperatureAdjust != 0.0 || tintAdjust != 0.0)
        {
            std::vector<float> white(3, 1.0f);
            // The tint is scaled by 1.5 on the way in: an amount of 20 is passed as 30, and 100 as
            // 150.
            FilmSimulatorUtils::whiteBalanceMatrix(ColorManager::kLinearProPhotoRGB, whiteBalance, white,
                                                   float(TemperatureForSlider(temperatureAdjust)),
                                                   float(150.0 * tintAdjust / 100.0));
            // Works on the matrix just produced, passed as both source and destination, so it must
            // follow whiteBalanceMatrix and precede the copy into the double-precision matrix.
            applyTemperatureTint(whiteBalance, whiteBalance, float(temperatureAdjust), float(tintAdjust));
            cameraWhite = {white[0], white[1], white[2]};
            matrix = DngMatrix(3, 3, std::vector<double>(whiteBalance.begin(), whiteBalance.begin() + 9));
            applyMatrix = true;
        }
    }

    // The tasks get a raw pointer to the inverse table, so these shared pointers must stay alive
    // until the task run has returned.
    std::shared_ptr<std::vector<int>> forward;
    std::shared_ptr<std::vector<int>> inverse;
    GetToneCurveTables(forward, inverse);

    // With a detail step the colour conversion takes the first tenth of the progress range and the
    // detail step the rest; alone it takes the whole range.
    double const split = detail ? 0.1 : 1.0;
    auto colourRange = std::make_shared<ProgressRange>(progress, 0.0, split);
    BFResult result = RunApplyTempTintTasks(this, parameters, camera, &cameraWhite, &matrix, applyMatrix,
                                            &whiteBalance, inverse.get(), transform, colourRange, cache);
    if (!result.Succeeded())
        return result;

    if (computeStatistics)
    {
        if (!owner())
            return BFResult(BFResult::kFailure);
        // The statistics read their picture from currentInput, so the balanced image is moved
        // there and the output is cleared. The results go into the owner's global statistics and
        // strips; this run leaves no output image.
        parameters.currentInput = balanced;
        parameters.currentOutput.reset();
        return computeBasicStatistics(*this, parameters, owner()->globalStatistics,
                                      std::make_shared<DummyProgressUpdateSink>(), cache, &owner()->statisticsStrips);
    }
    if (!detail)
        return result;
    // The input is moved in so that this function keeps no reference to it and RunDetailStep can
    // let it go early.
    return RunDetailStep(parameters, std::move(input), balanced, progress, cache, split);
}

BFResult TempTintDetailStage::RunDetailStep(RenderParameters& parameters, std::shared_ptr<BFImageBuffer> input,
                                            std::shared_ptr<BFImageBuffer> const& balanced,
                                            std::shared_ptr<ProgressUpdateSink> const& progress,
                                            ActiveItemRenderCacheInterface& cache, double start)
{
    // The colour space and the user flag are copied out first, because the input pointer is reset
    // before the detail step runs.
    bool const camera = input->organization.colorSpace == ColorManager::kCameraNative;
    // The noise reduction reads the noise medians of the image's statistics.
    std::vector<float> levels;
    // Without an owner or statistics the levels stay empty, and the detail step is then given a
    // null pointer instead of an empty list.
    if (owner() && !owner()->globalStatistics.isEmpty())
        histogramPercentiles(owner()->globalStatistics.constFirst().table, levels);
    PixelOrganization const org = WorkingOrganization(balanced->organization);
    bool const userFlag = input->userFlag;
    // A whole image that only this run holds takes the step's result over
    // itself: the stage's input, or its own balanced copy. The plain
    // sharpening writes it tile by tile; with noise reduction the denoised
    // copy is whole before the sharpening writes anything.
    std::shared_ptr<BFImageBuffer> target;
    // A balanced image with a margin is larger than the output area and fails this test, so the
    // result then goes to a new image without the margin.
    if (balanced->area == parameters.stageOutputArea && SameLayout(org, *balanced))
    {
        // Shared data means the balanced image is only a view of the input, so writing needs the
        // caller's permission and the full input area. A separate copy needs no permission but
        // must not share its memory with another holder.
        if (balanced->data == input->data && parameters.currentInputWritable && input->area == balanced->area)
            target = input;
        else if (balanced->data != input->data && balanced->HoldsItsMemoryAlone())
            target = balanced;
    }
    // The step reads the balanced image only: the input may go now.
    parameters.currentInput = target ? target : balanced;
    input.reset();
    // Must be set before RunDetailPanel, which is handed the parameters and no separate target.
    parameters.currentOutput =
        target ? target : std::make_shared<BFImageBuffer>(org, parameters.stageOutputArea, 4, userFlag);
    auto detailRange = std::make_shared<ProgressRange>(progress, start, 1.0);
    BFResult const result =
        RunDetailPanel(this, parameters, camera, levels.empty() ? nullptr : &levels, detailRange, cache);
    // The alpha channel is carried over separately after the detail step. When the step wrote over
    // the balanced image itself, source and destination are the same samples and the copy changes
    // nothing.
    if (result.Succeeded())
        CopyAlpha(*balanced, *parameters.currentOutput);
    return result;
}
