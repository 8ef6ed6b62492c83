/*
 * Renders an image in a chain of strip-parallel steps: linearise, measure, bend luminance,
 * soft-clip, encode and, for input with opacity, copy that over. Process drives the chain by
 * swapping currentInput and currentOutput in the render parameters between steps, and the strip
 * tasks look those buffers up when they run. The steps also hand results on through the stage
 * object: the first step prepares the tone tables, the statistics step fills the measurements, and
 * the later steps build their curves from both. Their order is therefore fixed, and one stage
 * object cannot serve two runs at the same time.
 */
#include "BasicDetailStage.h"
#include "ColorManager.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "BasicPanelClarity.h"
#include "DetailPanel.h"
#include "Dng1dIdentity.h"
#include "DngCameraProfile.h"
#include "DngColorRender.h"
#include "DngNegative.h"
#include "DngSplineSolver.h"
#include "DngToneCurveAcr3Default.h"
#include "EditValue.h"
#include "LumivaneRenderPipeline.h"
#include "MediaParams.h"
#include "ParameterRegistry.h"
#include "ProgressRange.h"
#include "RawTempTintSetup.h"
#include "RenderParameters.h"
#include "TileRenderStageTask.h"

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

// An odd size gives 4096 equal intervals plus the end point. AdjustLuminanceTask divides by a
// literal 4096.0f, so the two have to change together.
constexpr int kToneTableSize = 4097;
// This is 1 / 1.8, the inverse of the 1.8f powers used to decode. For example 0.5 decodes to about
// 0.287 and encodes back to 0.5.
constexpr float kEncode = 0.5555556f;

// A strip task whose work is given by its group.
class StripTask : public TileRenderStageTask
{
public:
    using Body = std::function<void(StripTask&)>;
    // The body is stored by value, so each task owns its copy of the closure; whatever the closure
    // captured by reference must outlive the run.
    StripTask(RenderStage* stage_, RenderParameters* parameters_, Body body_)
        : TileRenderStageTask(stage_, parameters_), body(std::move(body_))
    {
    }
    void Run() override { body(*this); }

    // The strip's part of the run's current input.
    IntRect Area() const { return tile->area.Intersection(renderParameters->currentInput->area); }
    // Dereferenced without a check, so the parameters must carry an abort tester before strips
    // run.
    AbortTester& Abort() const { return *renderParameters->abortTester; }

    Body body;
};

// One task per horizontal strip of the run's current output; none for an
// empty output.
BFResult RunStrips(BasicDetailStage* stage, RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                   ActiveItemRenderCacheInterface& cache, StripTask::Body const& body)
{
    // The list stays empty when there is no output, no input or nothing to cover, and ProcessTasks
    // is still called, so its result is returned in that case too.
    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    BFImageBuffer const* output = parameters.currentOutput.get();
    if (output && !output->area.IsEmpty() && parameters.currentInput)
    {
        std::vector<IntRect> const strips =
            output->area.DivideIntoHorizontalStrips(unsigned(std::max(parameters.taskCount, 1)));
        for (size_t i = 0; i < strips.size(); ++i)
        {
            auto task = std::make_shared<StripTask>(stage, &parameters, body);
            // The tile has to refer to the output's own pixels: later steps, and the second
            // statistics pass, read what the strips wrote through it.
            task->tile = std::make_shared<BFImageBuffer>(*output, strips[i]);
            // The index doubles as the strip's private slot in the partial results and histograms,
            // which lets strips collect numbers without locking.
            task->tileIndex = int(i);
            task->tileCount = int(strips.size());
            tasks.push_back(task);
        }
    }
    return RenderStage::ProcessTasks(progress, cache, tasks);
}

// Gives write access even through a const buffer and does no conversion, so it may be used on
// 4-byte float images alone.
inline float& F(BFImageBuffer const& image, int x, int y, int c)
{
    return *TypedSample<float>(image, x, y, c);
}

QList<int> StageKeys()
{
    ParameterRegistry const& registry = ParameterRegistry::instance();
    QList<int> keys;
    for (int category : {fourCharCode("AllG"), fourCharCode("Basc"), fourCharCode("Shrp"), fourCharCode("NsRd")})
        keys << registry.parametersInCategory(category);
    return keys;
}

// Applies the curve to every pixel of the stage's output, keeping hues.
BFResult RunCurveStrips(BasicDetailStage* stage, RenderParameters& parameters,
                        std::shared_ptr<ProgressUpdateSink> progress, ActiveItemRenderCacheInterface& cache,
                        CurveTable const& curve)
{
    // The curve is captured by reference and must not be rebuilt while the strips run. Input and
    // output are expected to be the same image here, as pixels are read from the tile itself.
    return RunStrips(stage, parameters, std::move(progress), cache, [&curve](StripTask& task) {
        BFImageBuffer const& image = *task.tile;
        IntRect const area = task.Area();
        task.Abort().ThrowIfAbortRequested();
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
            {
                // These references serve as both results and inputs of the call below, so
                // ApplyCurvePreservingHue must have read its inputs before it overwrites them.
                float& r = F(image, x, y, 0);
                float& g = F(image, x, y, 1);
                float& b = F(image, x, y, 2);
                ApplyCurvePreservingHue(curve, r, g, b, r, g, b);
            }
    });
}

}  // namespace

void BasicDetailStage::RebuildHighlights(float c[3], float const w[3])
{
    float e[3] = {c[0] - w[0], c[1] - w[1], c[2] - w[2]};
    e[0] = std::max(e[0], -1.0f);
    // Nothing is above its white, so the pixel stays untouched. Past this point at least one
    // excess is positive, so the channel chosen below is a clipped one.
    if (!(e[0] > 0.0f || e[1] > 0.0f || e[2] > 0.0f))
        return;
    int d = 0;
    if (e[1] > e[d])
        d = 1;
    if (e[2] > e[d])
        d = 2;
    // Since the chosen channel exceeds its white, this is that white; a white of zero or less
    // would make the division below meaningless.
    float const base = std::min(c[d], w[d]);
    if (!(base > 0.0f))
        return;
    // With white 1, 1, 1 and input 1.5, 0.9, 1.2 the first channel wins and the level is 1.5. The
    // others become 0.9 * 1.5 = 1.35 and min(1.2, 1) * 1.5 = 1.5.
    float const level = c[d] / base;
    for (int k = 0; k < 3; ++k)
        if (k != d)
            c[k] = std::min(c[k], w[k]) * level;
}

BasicDetailStage::BasicDetailStage(RenderPipeline* pipeline_, int layer_, bool alwaysRun_)
    : RenderStage(pipeline_, QStringLiteral("BasicDetail")), alwaysRun(alwaysRun_)
{
    layer = layer_;
    parameterKeys = StageKeys();
    cacheable = true;
}

std::vector<std::shared_ptr<RenderStageTask>> BasicDetailStage::DivideIntoTasks(int, RenderParameters*)
{
    // There is nothing to hand out here, because Process builds and runs its own strips through
    // RunStrips, one group after another.
    return {};
}

void BasicDetailStage::RequiredInputArea(const IntRect& outputArea, const IntRect&, const RenderParameters& parameters,
                                         Vector2<int>&, IntRect& inputArea)
{
    inputArea = DetailPanelRequiredArea(outputArea, parameters, true);
}

double BasicDetailStage::RelativeCost(const RenderParameters& parameters)
{
    // The cost is 1.1 with neither panel active, 8.1 with clarity alone, 11.1 with detail alone
    // and 18.1 with both.
    return (DetailPanelIsActive(parameters, true) ? 11.1 : 1.1) + (IsClarityActive(parameters) ? 7.0 : 0.0);
}

void BasicDetailStage::BuildToneTables(DngCameraProfile const& profile, bool renderedData)
{
    // The spline lives on the stack; that is enough because both tables are sampled from it before
    // the method returns.
    DngSplineSolver spline;
    if (profile.hasValidToneCurve())
    {
        for (auto const& point : profile.toneCurve)
            spline.add(point.first, point.second);
        spline.solve();
    }
    // The casts give all branches one base type, so the reference binds to the chosen curve object
    // itself instead of to a converted copy.
    Dng1dFunction const& tone =
        profile.hasValidToneCurve()
            ? static_cast<Dng1dFunction const&>(spline)
            : renderedData ? static_cast<Dng1dFunction const&>(Dng1dIdentity::instance())
                           : static_cast<Dng1dFunction const&>(DngToneCurveAcr3Default::instance());
    // Both tables have to come from the same curve: the first step can go back through the inverse
    // one and the last step goes forward again, so a mismatched pair would shift the tones of the
    // whole image.
    forwardToneTable = CurveTable::Sample(tone, kToneTableSize, false);
    inverseToneTable = CurveTable::Sample(tone, kToneTableSize, true);
}

BFResult BasicDetailStage::Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                                   ActiveItemRenderCacheInterface& cache)
{
    MediaParams& params = *parameters.params;
    // Set before the switches and sliders are read, here and in the steps, so that those reads
    // happen with this stage's layer current.
    params.setCurrentLayer(layer);
    // Holds on to the original input, since currentInput is pointed at the working image later
    // while the layout and opacity are still needed at the end.
    std::shared_ptr<BFImageBuffer> const incoming = parameters.currentInput;
    if (!incoming)
        return BFResult(BFResult::kFailure);
    bool const works = EditValue::readBool(params, fourCharCode("BScn")) ||
                       EditValue::readBool(params, fourCharCode("CFsh")) ||
                       EditValue::readBool(params, fourCharCode("CFnr")) || alwaysRun;
    // With the three switches off and no forced run, nothing is rendered. The result is success,
    // yet currentOutput is null unless the input is camera-native and the pipeline has a working
    // image, so a caller has to expect a null output.
    if (!works)
    {
        auto* owner = static_cast<LumivaneRenderPipeline*>(pipeline);
        parameters.currentOutput =
            incoming->organization.colorSpace == ColorManager::kCameraNative && owner ? owner->workingImage : nullptr;
        return BFResult(BFResult::kSuccess);
    }

    double const d = DetailPanelIsActive(parameters, cameraInput) ? 100.0 : 0.0;
    double const c = IsClarityActive(parameters) ? 100.0 : 0.0;
    // The steps share a single range: 1/6 of the progress when neither panel is active, 1/206 when
    // both are.
    double const unit = 1.0 / (1.0 + d + 5.0 + c);
    auto range = std::make_shared<ProgressRange>(progress, 0.0, unit);

    IntRect const outputArea = parameters.stageOutputArea;
    PixelOrganization linear(ColorModelPlanar, 3, false);
    linear.colorSpace = PixelOrganization::kColorSpaceUnassigned;
    auto working = std::make_shared<BFImageBuffer>(linear, outputArea, 4);
    parameters.currentOutput = working;
    BFResult result = ConvertAbcToLinearProPhotoTask(this, parameters, range, cache);
    if (!result.Succeeded())
        return result;

    // From here the working image is input and output at once, so the luminance and soft-clip
    // steps change it in place.
    parameters.currentInput = working;
    PixelOrganization grey(ColorModelGray, 1, false);
    // The encoded luminance goes to a separate one-channel image, because the statistics step
    // writes its output while the linear colours must survive for the next step.
    parameters.currentOutput = std::make_shared<BFImageBuffer>(grey, working->area, working->bytesPerSample);
    result = RunComputeStatisticsTask(this, parameters, range, cache);
    // Put back before the result is checked, so that the grey scratch image does not remain the
    // output after a failure either.
    parameters.currentOutput = working;
    if (!result.Succeeded())
        return result;

    result = AdjustLuminanceTask(this, parameters, range, cache);
    if (!result.Succeeded())
        return result;
    result = RunSoftClipTask(this, parameters, range, cache);
    if (!result.Succeeded())
        return result;

    PixelOrganization out = incoming->organization;
    out.SetColorSpace(ColorManager::kProPhotoRGB);
    // For camera-native input this data is the serialized colour render that the first step reads;
    // it describes the camera values and no longer fits the converted pixels.
    out.auxData.clear();
    parameters.currentOutput = std::make_shared<BFImageBuffer>(out, outputArea, 4);
    result = ConvertToProPhotoTask(this, parameters, range, cache);
    // CopyOpacityTask reads from currentInput, and the working image was made without opacity, so
    // the original has to be back in place first.
    parameters.currentInput = incoming;
    if (!result.Succeeded())
        return result;
    if (incoming->organization.hasAlpha)
        return CopyOpacityTask(this, parameters, range, cache);
    return result;
}

BFResult BasicDetailStage::ConvertAbcToLinearProPhotoTask(BasicDetailStage* stage, RenderParameters& parameters,
                                                          std::shared_ptr<ProgressUpdateSink> progress,
                                                          ActiveItemRenderCacheInterface& cache)
{
    BFImageBuffer const& input = *parameters.currentInput;
    bool const basic = EditValue::readBool(*parameters.params, fourCharCode("BScn"));
    if (input.organization.colorSpace == ColorManager::kCameraNative)
    {
        // Recorded on the stage because the strips choose their conversion by it.
        stage->cameraInput = true;
        DngColorRender render;
        render.deserialize(std::vector<char>(input.organization.auxData.begin(), input.organization.auxData.end()));
        DngNegative negative;
        render.negative(negative);
        if (input.organization.colorChannels > 1)
        {
            // With the basic switch off both values count as zero, so the camera matrix is still
            // computed but without the user's shift.
            double const t = basic ? EditValue::readDouble(*parameters.params, fourCharCode("CFte")) : 0.0;
            double const n = basic ? EditValue::readDouble(*parameters.params, fourCharCode("CFti")) : 0.0;
            // Fills the camera white and the matrix on the stage, which the strips below use.
            // Single-channel input skips this, as its pixels pass through neither.
            if (!RawTempTintSetup::Compute(render, t, n, stage->cameraWhite, stage->cameraToProPhoto))
                return BFResult(BFResult::kFailure);
            DngCameraProfile profile;
            render.cameraProfile(profile);
            stage->BuildToneTables(profile, negative.colorimetricReference != 0);
        }
        else if (stage->forwardToneTable.IsEmpty() || stage->inverseToneTable.IsEmpty())
        {
            // A grey first run has no tables from an earlier one.
            DngCameraProfile profile;
            render.cameraProfile(profile);
            stage->BuildToneTables(profile, negative.colorimetricReference != 0);
        }
    }
    else
    {
        stage->cameraInput = false;
        stage->BuildToneTables(DngCameraProfile(), false);
    }

    bool const camera = stage->cameraInput;
    // Integer samples are divided by the image's maximum, or by 32768 when none is given: 16384
    // then becomes 0.5. Float samples are taken as they are.
    float const scale = input.bytesPerSample == 2 ? 1.0f / float(input.maxValue > 0 ? input.maxValue : 32768) : 1.0f;
    float w[3] = {1.0f, 1.0f, 1.0f};
    // The bound on the vector's size leaves white at 1 for channels it does not cover; likewise a
    // matrix smaller than 3 x 3 is replaced by the identity below.
    for (int k = 0; k < 3 && k < int(stage->cameraWhite.size()); ++k)
        w[k] = float(stage->cameraWhite[size_t(k)]);
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    if (stage->cameraToProPhoto.rows() >= 3 && stage->cameraToProPhoto.columns() >= 3)
        for (int i = 0; i < 9; ++i)
            m[i] = float(stage->cameraToProPhoto(i / 3, i % 3));
    CurveTable const& inverse = stage->inverseToneTable;

    // The white, matrix and scale are copied into the closure, while the inverse table stays a
    // reference into the stage and must not change until the strips are done.
    return RunStrips(stage, parameters, progress, cache, [=, &inverse](StripTask& task) {
        BFImageBuffer const& in = *task.renderParameters->currentInput;
        BFImageBuffer const& out = *task.tile;
        IntRect const area = task.Area();
        task.Abort().ThrowIfAbortRequested();
        auto sample = [&](int x, int y, int ch) {
            return in.bytesPerSample == 2 ? float(*TypedSample<uint16_t>(in, x, y, ch)) * scale
                                          : *TypedSample<float>(in, x, y, ch);
        };
        int const channels = in.organization.totalChannels;
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
            {
                if (camera)
                {
                    if (channels == 1)
                    {
                        // One channel holds no colour to balance, so its value fills all three
                        // without highlight rebuild or matrix.
                        float const v = sample(x, y, 0);
                        F(out, x, y, 0) = F(out, x, y, 1) = F(out, x, y, 2) = v;
                    }
                    else if (channels == 3)
                    {
                        float c[3] = {sample(x, y, 0), sample(x, y, 1), sample(x, y, 2)};
                        // Must come before the matrix: the white is given per camera channel, and
                        // after mixing it could no longer be compared with the samples.
                        BasicDetailStage::RebuildHighlights(c, w);
                        F(out, x, y, 0) = m[0] * c[0] + m[1] * c[1] + m[2] * c[2];
                        F(out, x, y, 1) = m[3] * c[0] + m[4] * c[1] + m[5] * c[2];
                        F(out, x, y, 2) = m[6] * c[0] + m[7] * c[1] + m[8] * c[2];
                    }
                }
                else if (in.bytesPerSample == 4)
                {
                    int const first = in.organization.ColorStart();
                    // The power undoes the gamma-1.8 encoding and the inverse curve then undoes
                    // the tone curve, the reverse of the order in which ConvertToProPhotoTask
                    // applies them.
                    ApplyCurvePreservingHue(inverse, F(out, x, y, 0), F(out, x, y, 1), F(out, x, y, 2),
                                            std::pow(sample(x, y, first), 1.8f),
                                            std::pow(sample(x, y, first + 1), 1.8f),
                                            std::pow(sample(x, y, first + 2), 1.8f));
                }
            }
        task.Abort().ThrowIfAbortRequested();
    });
}

BFResult BasicDetailStage::RunComputeStatisticsTask(BasicDetailStage* stage, RenderParameters& parameters,
                                                    std::shared_ptr<ProgressUpdateSink> progress,
                                                    ActiveItemRenderCacheInterface& cache)
{
    int const strips = parameters.currentOutput ? std::max(parameters.taskCount, 1) : 0;
    struct Partial
    {
        float minimum = 1000000.0f;
        float maximum = -1000000.0f;
    };
    // The extra slot keeps the vector non-empty. Slots that no strip fills keep their extreme
    // start values, which cannot win when the partials are merged.
    std::vector<Partial> partials(size_t(strips) + 1);
    // Sums per row, added up row by row afterwards, so that the result does
    // not depend on how the rows were split into strips.
    IntRect const& inArea = parameters.currentInput->area;
    // A row belongs to a single strip, so strips write separate elements. The index is counted
    // from the input's top edge, and Area() keeps rows inside the input.
    std::vector<double> rowSums(size_t(std::max(inArea.Height(), 0)), 0.0);
    std::vector<double> rowLogSums(rowSums.size(), 0.0);
    CurveTable const& forward = stage->forwardToneTable;
    int const top = inArea.top;
    BFResult result =
        RunStrips(stage, parameters, progress, cache, [&partials, &rowSums, &rowLogSums, &forward, top](StripTask& task) {
            BFImageBuffer const& in = *task.renderParameters->currentInput;
            BFImageBuffer const& out = *task.tile;
            IntRect const area = task.Area();
            task.Abort().ThrowIfAbortRequested();
            Partial p;
            for (int y = area.top; y < area.bottom; ++y)
            {
                double sum = 0.0;
                double logSum = 0.0;
                for (int x = area.left; x < area.right; ++x)
                {
                    float const mx = std::max({F(in, x, y, 0), F(in, x, y, 1), F(in, x, y, 2)});
                    float const a = forward.Lookup(mx);
                    // Negative results are raised to zero first, since a fractional power of a
                    // negative number is not a number.
                    float const v = std::pow(std::max(a, 0.0f), kEncode);
                    F(out, x, y, 0) = v;
                    p.minimum = std::min(p.minimum, v);
                    p.maximum = std::max(p.maximum, v);
                    sum += v;
                    logSum += v > 1e-6f ? std::log(double(v)) : 1e-6;
                }
                rowSums[size_t(y - top)] = sum;
                rowLogSums[size_t(y - top)] = logSum;
            }
            partials[size_t(task.tileIndex)] = p;
        });
    if (!result.Succeeded())
        return result;

    BasicDetailStatistics& s = stage->statistics;
    Partial total;
    for (Partial const& p : partials)
    {
        total.minimum = std::min(total.minimum, p.minimum);
        total.maximum = std::max(total.maximum, p.maximum);
    }
    double sum = 0.0;
    double logSum = 0.0;
    for (size_t i = 0; i < rowSums.size(); ++i)
    {
        sum += rowSums[i];
        logSum += rowLogSums[i];
    }
    // At least 1, so an empty area does not divide by zero.
    float const n = float(std::max<int64_t>(inArea.Area(), 1));
    s.minimum = total.minimum;
    s.maximum = total.maximum;
    s.mean = float(sum / double(n));
    s.geometricMean = float(std::exp(logSum / double(n)));

    // A uniform image has no width to spread its histogram over: every
    // percentile is its one value.
    float const width = s.maximum - s.minimum;
    // An empty image ends here too, as its maximum stays below its minimum. The histogram below
    // divides by this width, so it must be positive from here on.
    if (!(width > 0.0f))
    {
        s.percentiles.fill(s.minimum);
        return BFResult(BFResult::kSuccess);
    }

    // The histogram pass reads the encoded values written above.
    std::vector<std::array<uint64_t, 256>> histograms(size_t(strips) + 1);
    for (auto& h : histograms)
        h.fill(0);
    float const lo = s.minimum;
    float const hi = s.maximum;
    // Must run while currentOutput is still the grey image, so Process swaps it out after this
    // method has returned.
    result = RunStrips(stage, parameters, progress, cache, [&histograms, lo, hi](StripTask& task) {
        BFImageBuffer const& values = *task.tile;
        IntRect const area = task.Area();
        task.Abort().ThrowIfAbortRequested();
        auto& h = histograms[size_t(task.tileIndex)];
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
            {
                float const b = F(values, x, y, 0);
                // Rounds to the nearest of 256 bins: with lo 0.2 and hi 1.0, a value of 0.4 gives
                // 63.75 and lands in bin 64. The range test keeps the index within 0 to 255.
                if (b >= lo && b <= hi)
                    ++h[size_t(std::floor((b - lo) * 255.0f / (hi - lo) + 0.5f))];
            }
    });
    if (!result.Succeeded())
        return result;

    std::array<uint64_t, 256> histogram{};
    uint64_t count = 0;
    for (auto const& h : histograms)
        for (size_t i = 0; i < 256; ++i)
        {
            histogram[i] += h[i];
            count += h[i];
        }
    float const factor = count > 0 ? 1.0f / float(count) : 0.0f;
    std::array<float, 256> cdf{};
    uint64_t running = 0;
    for (size_t i = 0; i < 256; ++i)
    {
        running += histogram[i];
        cdf[i] = float(running) * factor;
    }
    auto binX = [lo, hi](int j) { return lo + float(j) / 255.0f * (hi - lo); };
    std::vector<float> found;
    size_t level = 0;
    auto const& levels = BasicDetailStatistics::kLevels;
    // Levels that the first bin already reaches have no earlier bin to interpolate from, so they
    // are placed half a percent of the width above the minimum: 0.204 for a range of 0.2 to 1.0.
    while (level < levels.size() && cdf[0] >= levels[level])
    {
        found.push_back(lo + 0.005f * (hi - lo));
        ++level;
    }
    // One sweep is enough because the cumulative sums and kLevels both rise; the levels must stay
    // sorted, or found would no longer line up with them.
    for (int i = 1; i < 256 && level < levels.size(); ++i)
        while (level < levels.size() && cdf[size_t(i - 1)] <= levels[level] && levels[level] <= cdf[size_t(i)])
        {
            float const span = cdf[size_t(i)] - cdf[size_t(i - 1)];
            // A level of 0.5 between sums of 0.4 and 0.6 gives t = 0.5, halfway between the two
            // bins. A zero span would otherwise divide by zero.
            float const t = span > 0.0f ? (levels[level] - cdf[size_t(i - 1)]) / span : 0.0f;
            found.push_back(binX(i - 1) + (binX(i) - binX(i - 1)) * t);
            ++level;
        }
    // Levels that rounding kept the cumulative sum from reaching lie at the top.
    for (size_t k = 0; k < levels.size(); ++k)
        s.percentiles[k] = k < found.size() ? found[k] : hi;
    return BFResult(BFResult::kSuccess);
}

float BasicDetailStage::LuminanceCurve(BasicDetailStatistics const& st, float s, float h, float u)
{
    float const mn = st.minimum;
    float const mx = st.maximum;
    // Index 7 is the median and index 14 the 99.5 percent level, so these positions depend on the
    // order of kLevels.
    float const p50 = st.percentiles[7];
    float const p995 = st.percentiles[14];
    // The first knee is the mean, or its distance from the maximum when the median is above 0.5: a
    // mean of 0.7 with a maximum of 1 puts it at 0.3. Sliders summing to 0.5 then lift that point
    // to about 0.343.
    float const x1 = p50 > 0.5f ? mx - st.mean : st.mean;
    float const y1 = x1 * (1.0f + 9385.0f / 32768.0f * (s + h));
    float const x2 = h <= 0.0f ? p995 : mx;
    // With h at zero or below, the 99.5 percent point is aimed at about 0.86 of itself. With h
    // above zero the second knee is the maximum and maps to itself, which leaves the last segment
    // without width.
    float const y2 = h > 0.0f ? mx : std::min(x2 * 56370.0f / 65535.0f, mx);
    float const q = 0.1f * (s + h);
    float const x3 = std::max(x2, mx);
    float const y3 = std::max(y2, (1.0f + q) * mx);

    // A straight line from the minimum, which maps to itself, up to the first knee. When the two
    // nearly coincide the slope is taken as 1 to avoid dividing by almost nothing.
    if (mn <= u && u <= x1)
        return mn + (u - mn) * (x1 - mn > 1e-6f ? (y1 - mn) / (x1 - mn) : 1.0f);
    if (x1 <= u && u <= x2)
    {
        // A segment without width has no shape: it is the straight line.
        float const width = x2 - x1;
        float const inverseWidth = width > 0.0f ? 1.0f / width : 0.0f;
        float const t = (u - x1) * inverseWidth;
        float const a = (s + h) * std::min(0.6f, width);
        float const A = 0.5f + 0.5f * a;
        float const B = 0.5f - 0.5f * a;
        // A and B are equal when the sliders cancel out or are zero; Q would then divide by zero,
        // and the bend has flattened to the straight line anyway.
        if (std::fabs(A - B) < 1e-5f)
            return y1 + t * (y2 - y1);
        float const Q = (1.0f - B) * A / (A - B);
        float const P = (Q - 1.0f) * Q;
        float const denominator = 1.0f - t - Q;
        if (denominator == 0.0f)
            return y1 + t * (y2 - y1);
        // This hyperbola runs through (0, 0), (B, A) and (1, 1). With s + h = 0.5 and a width of
        // 0.4, a is 0.2, A 0.6, B 0.4, Q 1.8 and P 1.44, so t = 0.4 gives 1.44 / -1.2 + 1.8 = 0.6.
        float const r = std::clamp(P / denominator + Q, 0.0f, 1.0f);
        return y1 + r * (y2 - y1);
    }
    if (x2 <= u && u <= x3)
        return y2 + (u - x2) * (x3 - x2 > 1e-6f ? (y3 - y2) / (x3 - x2) : 1.0f);
    return u;
}

BFResult BasicDetailStage::AdjustLuminanceTask(BasicDetailStage* stage, RenderParameters& parameters,
                                               std::shared_ptr<ProgressUpdateSink> progress,
                                               ActiveItemRenderCacheInterface& cache)
{
    MediaParams const& params = *parameters.params;
    float const h = float(EditValue::readInt(params, fourCharCode("CFch"))) * 0.01f;
    float const s = float(EditValue::readInt(params, fourCharCode("CFcs"))) * 0.01f;
    BasicDetailStatistics const& st = stage->statistics;
    CurveTable& table = stage->luminanceTable;
    float const mn = st.minimum;
    float const mx = st.maximum;
    if (!(mx - mn > 0.0f))
    {
        // A uniform image: the curve is the identity.
        table.minimum = 0.0f;
        table.maximum = 1.0f;
        table.inverseWidth = 1.0f;
        table.values = {0.0f, 1.0f};
    }
    else
    {
        table.minimum = mn;
        table.maximum = mx;
        table.inverseWidth = 1.0f / (mx - mn);
        table.values.resize(kToneTableSize);
        for (int i = 0; i < kToneTableSize; ++i)
        {
            float const x = mn + (mx - mn) * float(i) / 4096.0f;
            float const a = stage->forwardToneTable.Lookup(x);
            // LuminanceCurve works on tone-mapped, encoded values like those measured, so the
            // table position is taken there first. The result is decoded and sent back through the
            // inverse curve, which lets the finished table act directly on linear pixels.
            float const u = std::pow(std::max(a, 0.0f), kEncode);
            float const y = LuminanceCurve(st, s, h, u);
            table.values[size_t(i)] = stage->inverseToneTable.Lookup(std::pow(std::max(y, 0.0f), 1.8f));
        }
    }
    return RunCurveStrips(stage, parameters, progress, cache, table);
}

BFResult BasicDetailStage::RunSoftClipTask(BasicDetailStage* stage, RenderParameters& parameters,
                                           std::shared_ptr<ProgressUpdateSink> progress,
                                           ActiveItemRenderCacheInterface& cache)
{
    BasicDetailStatistics const& st = stage->statistics;
    // Never below 1, so the image is compressed just when its 99.5 percent level lies above 1;
    // otherwise the table is a plain clamp to 0..1.
    float const c = std::max(1.0f, st.percentiles[14]);
    // The slope that brings c down to 1 while 0.8 stays fixed: for c = 1.2 it is about 0.5.
    float const k = c - 0.8f > 1e-6f ? 0.19999999f / (c - 0.8f) : 1.0f;
    CurveTable& table = stage->softClipTable;
    float lo = st.minimum;
    float hi = st.maximum;
    // A uniform image: the table spans one unit above its value.
    if (!(hi - lo > 0.0f))
        hi = lo + 1.0f;
    table.minimum = lo;
    table.maximum = hi;
    table.inverseWidth = 1.0f / (hi - lo);
    // The clamp needs few samples, so three entries stand at the low end, the middle and the high
    // end; the curved case uses the full size.
    int const n = c <= 1.0f ? 3 : kToneTableSize;
    table.values.resize(size_t(n));
    for (int i = 0; i < n; ++i)
    {
        float const x = lo + (hi - lo) * float(i) / float(n - 1);
        if (c <= 1.0f)
            table.values[size_t(i)] = std::clamp(x, 0.0f, 1.0f);
        else
        {
            float const o = (x - 0.8f) * k + 0.8f;
            float const d = std::fabs(x - o);
            float const t = (0.1f - d) * 0.5f;
            // A smooth minimum of the identity and the compressed line, rounding the corner where
            // they are less than 0.1 apart. At x = 0.8 both are 0.8, t is 0.05 and the result
            // 0.775; for c = 1.2, x = 1.0 gives 0.9 with no rounding left.
            table.values[size_t(i)] = std::min(x, o) - (t > 0.0f ? t * t / 0.1f : 0.0f);
        }
    }
    return RunCurveStrips(stage, parameters, progress, cache, table);
}

BFResult BasicDetailStage::ConvertToProPhotoTask(BasicDetailStage* stage, RenderParameters& parameters,
                                                 std::shared_ptr<ProgressUpdateSink> progress,
                                                 ActiveItemRenderCacheInterface& cache)
{
    CurveTable const& forward = stage->forwardToneTable;
    return RunStrips(stage, parameters, progress, cache, [&forward](StripTask& task) {
        BFImageBuffer const& in = *task.renderParameters->currentInput;
        BFImageBuffer const& out = *task.tile;
        IntRect const area = task.Area();
        // The output keeps the layout of the stage's input, so its colour channels need not begin
        // at 0, while the working image is read from channel 0.
        int const first = out.organization.ColorStart();
        bool const rgb = out.organization.colorChannels >= 3;
        task.Abort().ThrowIfAbortRequested();
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
            {
                float r = 0.0f;
                float g = 0.0f;
                float b = 0.0f;
                ApplyCurvePreservingHue(forward, r, g, b, F(in, x, y, 0), F(in, x, y, 1), F(in, x, y, 2));
                // The clamp to zero has to precede the power, which has no real result for
                // negative values.
                r = std::pow(std::max(r, 0.0f), kEncode);
                g = std::pow(std::max(g, 0.0f), kEncode);
                b = std::pow(std::max(b, 0.0f), kEncode);
                if (rgb)
                {
                    F(out, x, y, first) = r;
                    F(out, x, y, first + 1) = g;
                    F(out, x, y, first + 2) = b;
                }
                else
                {
                    // Grey layouts get the brightness of the result.
                    F(out, x, y, first) = 0.299f * r + 0.587f * g + 0.114f * b;
                }
            }
        task.Abort().ThrowIfAbortRequested();
    });
}

BFResult BasicDetailStage::CopyOpacityTask(BasicDetailStage* stage, RenderParameters& parameters,
                                           std::shared_ptr<ProgressUpdateSink> progress,
                                           ActiveItemRenderCacheInterface& cache)
{
    return RunStrips(stage, parameters, progress, cache, [](StripTask& task) {
        BFImageBuffer const& in = *task.renderParameters->currentInput;
        BFImageBuffer const& out = *task.tile;
        IntRect const area = task.Area();
        task.Abort().ThrowIfAbortRequested();
        if (in.bytesPerSample != 4 || !in.organization.hasAlpha || !out.organization.hasAlpha)
            return;
        int const a = in.organization.AlphaIndex();
        int const b = out.organization.AlphaIndex();
        // Opacity is copied as it stands, without tone curve or gamma. The channel index is looked
        // up per image, as it belongs to each layout.
        for (int y = area.top; y < area.bottom; ++y)
            for (int x = area.left; x < area.right; ++x)
                F(out, x, y, b) = F(in, x, y, a);
    });
}
