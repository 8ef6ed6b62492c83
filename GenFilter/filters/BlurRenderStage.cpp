/*
 * Runs the blur of one layer in three task batches that pass their results on through the stage's
 * fields. Process reads the settings and prepares the output, fills linearInput, then the depth
 * map, derives the levels from the whole map, and finally has one BlurRenderStageTask per grid
 * square write its part of the output. The squares read the results of both earlier batches, so
 * the order is fixed, and a batch that fails ends the run. RequiredInputArea and RelativeCost work
 * from the same settings but leave the stage's fields alone.
 */
#include "BlurRenderStage.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "BlurSample.h"
#include "BlurRenderStageTask.h"
#include "BokehKernelSettings.h"
#include "ColorManager.h"
#include "EditValue.h"
#include "EditParameterKeys.h"
#include "FourCharCode.h"
#include "GenerateDepthMapRenderStageTask.h"
#include "LumivaneRenderPipeline.h"
#include "MediaParams.h"
#include "OrientationTransforms.h"
#include "ParameterRegistry.h"
#include "ProgressRange.h"
#include "RenderParameters.h"
#include "SingleChannelImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

// The key under which the edit keeps the focus regions, as text.
constexpr int kRegions = fourCharCode("BKre");
// Treated like display mode 0 when the output is allocated.
constexpr int kNormalDisplay = fourCharCode("BKpp");
// The one mode in which the squares draw the depth map instead of the blur.
constexpr int kDepthMapDisplay = fourCharCode("BKpd");

// One strip of the input brought into linear light: every sample
// max(v, 0)^gamma, as float.
class LinearInputTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override
    {
        const BFImageBuffer& input = *renderParameters->currentInput;
        const int channels = input.organization.totalChannels;
        for (int y = tile->area.top; y < tile->area.bottom; ++y) {
            if (renderParameters->abortTester)
                renderParameters->abortTester->ThrowIfAbortRequested();
            // The strides count bytes, hence the char pointers. Input and tile each use their own
            // strides, since their sample sizes can differ.
            const char* from = static_cast<const char*>(input(Vector2<int>(tile->area.left, y), 0));
            char* to = static_cast<char*>((*tile)(Vector2<int>(tile->area.left, y), 0));
            for (int i = 0; i < tile->Width(); ++i)
                for (int c = 0; c < channels; ++c) {
                    const float v = std::max(blurSampleAt(from + i * input.pixelStride + c * input.channelStride,
                                                          input.bytesPerSample),
                                             0.0f);
                    *reinterpret_cast<float*>(to + i * tile->pixelStride + c * tile->channelStride) =
                        gamma == 1.0f ? v : std::pow(v, gamma);
                }
        }
    }

    // Set by Process from the input's estimated gamma; 1 means the samples are linear already and
    // skips pow.
    float gamma = 1.0f;
};

} // namespace

BlurRenderStage::BlurRenderStage(RenderPipeline* pipeline_, int layer_)
    : RenderStage(pipeline_, QStringLiteral("Bokeh"))
{
    layer = layer_;
    cacheable = true;
    ParameterRegistry const& registry = ParameterRegistry::instance();
    parameterKeys += registry.parametersInCategory(fourCharCode("AllG"));
    parameterKeys += registry.parametersInCategory(fourCharCode("Bokh"));
    parameterKeys += registry.parametersInCategory(fourCharCode("Inty"));
}

BlurRenderStage::~BlurRenderStage() = default;

std::vector<std::shared_ptr<RenderStageTask>> BlurRenderStage::DivideIntoTasks(int, RenderParameters*)
{
    return {};
}

// The grid of squares, the depth map and the blur settings all start from this rectangle, so they
// have to get it from the same place. The source area stands in when no oriented area is set.
IntRect BlurRenderStage::fullImageArea(const RenderParameters& parameters)
{
    return parameters.orientedArea.IsEmpty() ? parameters.fullSourceArea : parameters.orientedArea;
}

void BlurRenderStage::RequiredInputArea(const IntRect& outputArea, const IntRect&, const RenderParameters& parameters,
                                        Vector2<int>&, IntRect& inputArea)
{
    inputArea = outputArea;
    if (!parameters.params)
        return;
    // The render parameters are const here, and choosing the layer changes the edit, so a copy is
    // used.
    MediaParams params(*parameters.params);
    params.setCurrentLayer(layer);
    const BlurStageSettings s = BlurStageSettings::read(params, fullImageArea(parameters));
    // The tasks call the same inputAreaFor for their squares. Were the two to differ, a square at
    // the edge of the output could miss part of its margin.
    if (!s.isNeutral())
        inputArea = s.inputAreaFor(outputArea);
}

double BlurRenderStage::RelativeCost(const RenderParameters& parameters)
{
    if (!parameters.params)
        return 0.05;
    MediaParams params(*parameters.params);
    params.setCurrentLayer(layer);
    const double x = BlurStageSettings::read(params, fullImageArea(parameters)).amount * 0.01;
    // The cost grows with the amount: 50 gives 0.5 x 99 + 1 + 0.05 = 50.55, while an amount below
    // 1 costs the 0.05 of handing the image on.
    return x < 0.01 ? 0.05 : (x * 99.0 + 1.0) + 0.05;
}

// The grid is tied to the image and not to the requested area, so a pixel falls in the same cell
// whichever part of the image is rendered. Cells are clipped at the border of the area, and an
// empty area or a side below 1 gives no squares.
std::vector<IntRect> BlurRenderStage::blurSquares(const IntRect& area, const IntRect& fullImage, int cellSide)
{
    std::vector<IntRect> squares;
    if (area.IsEmpty() || cellSide < 1)
        return squares;
    // Rounds down to a cell start on either side of the origin. Integer division truncates towards
    // zero, so negative distances are handled apart: with a side of 256, a distance of 300 gives
    // 256 and a distance of -1 gives -256.
    auto cellStart = [cellSide](int v, int origin) {
        const int d = v - origin;
        return origin + (d >= 0 ? d / cellSide : -((-d + cellSide - 1) / cellSide)) * cellSide;
    };
    for (int y = cellStart(area.top, fullImage.top); y < area.bottom; y += cellSide)
        for (int x = cellStart(area.left, fullImage.left); x < area.right; x += cellSide) {
            const IntRect square = IntRect(x, y, x + cellSide, y + cellSide).Intersection(area);
            if (!square.IsEmpty())
                squares.push_back(square);
        }
    return squares;
}

bool BlurRenderStage::showsDepthMap() const
{
    return displayMode == kDepthMapDisplay;
}

// Adds up the per-row sums in row order, so the rounding does not depend on how the rows were
// shared out among tasks. It needs the depth batch to be finished.
Vector2<float> BlurRenderStage::focusCentre() const
{
    double sx = 0.0, sy = 0.0, sf = 0.0;
    for (const std::array<double, 3>& row : rowSums) {
        sx += row[0];
        sy += row[1];
        sf += row[2];
    }
    // Guards the division when hardly anything is in focus.
    if (sf > 1e-7)
        return Vector2<float>(float(sx / sf), float(sy / sf));
    const IntRect& r = depthMap->area;
    // The middle of the pixel positions: columns 0 to 99 give 49.5.
    return Vector2<float>(float(r.left + (r.right - r.left - 1) / 2.0), float(r.top + (r.bottom - r.top - 1) / 2.0));
}

// Fails without an edit or an input. The current layer is changed in the render's own edit, not in
// a copy, and stays set on return.
BFResult BlurRenderStage::Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                                  ActiveItemRenderCacheInterface& cache)
{
    const std::shared_ptr<BFImageBuffer> input = parameters.currentInput;
    if (!parameters.params || !input)
        return BFResult(BFResult::kFailure);
    MediaParams& params = *parameters.params;
    params.setCurrentLayer(layer);
    const IntRect fullImage = fullImageArea(parameters);
    settings = BlurStageSettings::read(params, fullImage);
    if (settings.isNeutral() || fullImage.IsEmpty()) {
        // Handed on unchanged; a last stage fills its destination.
        if (parameters.currentOutput)
            parameters.currentOutput->CopyFrom(parameters.currentOutput->area.Intersection(input->area), *input);
        return BFResult(BFResult::kSuccess);
    }

    displayMode = EditValue::toInt(params.value(EditKey::DisplayMode));
    // A destination that is already there is written in place. Otherwise the special display modes
    // get 4-byte samples in the layout of the original input image, and the normal ones keep the
    // format of this stage's input.
    if (!parameters.currentOutput) {
        const bool display = displayMode != 0 && displayMode != kNormalDisplay;
        if (display) {
            const PixelOrganization& org =
                parameters.inputImage ? parameters.inputImage->organization : input->organization;
            parameters.currentOutput = std::make_shared<BFImageBuffer>(org, parameters.stageOutputArea, 4);
        } else {
            parameters.currentOutput = std::make_shared<BFImageBuffer>(
                input->organization, parameters.stageOutputArea, input->bytesPerSample, input->userFlag);
        }
    }
    BFImageBuffer& output = *parameters.currentOutput;

    // Alpha is treated as such only if the render asks for it and the input has it.
    hasAlpha = parameters.alphaFlag && input->organization.hasAlpha;
    hasSelectionMask = parameters.selectionMask && !parameters.selectionMask->area.IsEmpty();
    // Smoothing applies only along a selection: a setting of 40 gives a sigma of 0.4 x 5 = 2
    // pixels and a margin of 2, and without a mask both are 0.
    smoothSigma = hasSelectionMask ? float(settings.smoothBlending) * 0.01f * 5.0f : 0.0f;
    const int margin = int(std::floor(smoothSigma + 0.5f));
    smoothMargin = Vector2<int>(margin, margin);
    edgeContrast = float(settings.edgeContrast) * 0.01f;
    inputGamma = ColorManager::estimateGamma(input->organization);
    // The cast gives null for another kind of pipeline, and the seed is then worked out from the
    // edit by the static form.
    auto* fullEdit = dynamic_cast<LumivaneRenderPipeline*>(pipeline);
    grainSeed = fullEdit ? fullEdit->grainSeed(params) : LumivaneRenderPipeline::grainSeedOf(params, 0);

    depthMap = std::make_shared<SingleChannelImage<float>>(fullImage);
    focusRegions.fromString(params.value(kRegions).toString());

    // Empties the regions however Process is left, by an early return or by an exception from a
    // task. The guard stands before the first batch because the tasks need the regions until the
    // last one ends.
    struct ClearRegions
    {
        MultipleRegions& regions;
        ~ClearRegions() { regions.clear(); }
    } clearRegions{focusRegions};

    // At least one strip is needed, or the batches would have no tasks.
    const unsigned int taskCount = unsigned(std::max(parameters.taskCount, 1));
    ProgressRange linearRange(progress, 0.0, 0.05);
    ProgressRange depthRange(progress, 0.05, 0.1);
    auto blurRange = std::make_shared<ProgressRange>(progress, 0.1, 1.0);

    // The input in linear light, once for every square that reads it.
    PixelOrganization linearOrganization = input->organization;
    linearInput = std::make_shared<BFImageBuffer>(linearOrganization, input->area, 4);
    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    for (const IntRect& strip : input->area.DivideIntoHorizontalStrips(taskCount)) {
        auto task = std::make_shared<LinearInputTask>(this, &parameters);
        // Each tile stands for one strip of the shared buffer, so the batch together fills
        // linearInput.
        task->tile = std::make_shared<BFImageBuffer>(*linearInput, strip);
        task->gamma = inputGamma;
        tasks.push_back(task);
    }
    BFResult result = ProcessTasks(std::make_shared<ProgressRange>(linearRange, 0.0, 1.0), cache, tasks);
    if (result.code != BFResult::kSuccess)
        return result;

    // Sized and zeroed before the depth tasks exist, so no sums survive from an earlier run.
    rowSums.assign(size_t(fullImage.Height()), {0.0, 0.0, 0.0});
    tasks.clear();
    const std::vector<IntRect> strips = fullImage.DivideIntoHorizontalStrips(taskCount);
    for (size_t i = 0; i < strips.size(); ++i) {
        auto task = std::make_shared<GenerateDepthMapRenderStageTask>(this, &parameters);
        task->tile = std::make_shared<BFImageBuffer>(*depthMap, strips[i]);
        task->tileIndex = int(i);
        task->tileCount = int(strips.size());
        tasks.push_back(task);
    }
    result = ProcessTasks(std::make_shared<ProgressRange>(depthRange, 0.0, 1.0), cache, tasks);
    if (result.code != BFResult::kSuccess)
        return result;

    // The levels follow from the whole map, the same for every square.
    BokehKernelSettings levelSettings;
    levelSettings.radius = settings.radius;
    // Zoom raises the number of levels: a zoom factor of 4, zoom 50 and amount 100 give 2 x 50 x 1
    // x 0.01 + 1 = 2, and without zoom the multiplier is 1.
    const float multiplier = std::sqrt(settings.zoomFactor) * float(settings.zoom) * (float(settings.amount) * 0.01f)
                                 * 0.01f
                             + 1.0f;
    levelSettings.ComputeLevels(*depthMap, multiplier);
    levels = levelSettings.levels;

    tasks.clear();
    // Only the output area is divided, though the cells are counted from the corner of the full
    // image.
    const std::vector<IntRect> squares = blurSquares(output.area, fullImage, settings.cellSide());
    for (size_t i = 0; i < squares.size(); ++i) {
        auto task = std::make_shared<BlurRenderStageTask>(this, &parameters);
        task->tile = std::make_shared<BFImageBuffer>(output, squares[i]);
        task->tileIndex = int(i);
        task->tileCount = int(squares.size());
        tasks.push_back(task);
    }
    result = ProcessTasks(blurRange, cache, tasks);
    // The squares were its last readers, so this large float copy is not kept until the next run.
    linearInput.reset();
    return result;
}

void BlurRenderStage::rotateFlipRegions(MediaParams& edit, bool rotatedRight, bool rotatedLeft,
                                        bool mirroredHorizontally, bool mirroredVertically)
{
    // An edit without regions is left as it is; going on would store a regions value it never had.
    const bool held = edit.global().values.contains(kRegions) || edit.currentLayer().values.contains(kRegions);
    if (!held)
        return;
    MultipleRegions regions;
    regions.fromString(edit.value(kRegions).toString());
    regions.rotateFlipAll(rotatedRight, rotatedLeft, mirroredHorizontally, mirroredVertically);
    edit.setValue(kRegions, regions.toString());
}

// Registers the function as a hook, so an orientation change turns the regions only once this has
// run.
void BlurRenderStage::installEditServices()
{
    OrientationTransforms::instance().regions = &BlurRenderStage::rotateFlipRegions;
}
