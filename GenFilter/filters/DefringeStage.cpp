/*
 * Runs lens defringing over a layer's image in horizontal strips, or hands the image on when the
 * effect is off or the format does not suit. SetUpForRender is the one place that decides whether
 * the effect applies, and it is called for the input margin, for the probe in Process and for each
 * task's engine, so the three agree as long as the parameters stay the same. Process must set
 * currentOutput before DivideIntoTasks, whose tiles are views of it.
 */
#include "DefringeStage.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ColorManager.h"
#include "DefringeSettings.h"
#include "EditValue.h"
#include "FourCharCode.h"
#include "LensDefringe.h"
#include "MediaParams.h"
#include "RenderParameters.h"
#include "TileRenderStageTask.h"

#include <algorithm>

namespace {

// One strip of the stage's output with its own engine.
class DefringeTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override
    {
        if (renderParameters->abortTester)
            renderParameters->abortTester->ThrowIfAbortRequested();
        // Reads the shared input, which reaches beyond the strip by the engine's margin, and
        // writes the tile alone.
        if (defringe && tile && renderParameters->currentInput)
            defringe->Process(*renderParameters->currentInput, imageArea, *tile);
    }

    std::shared_ptr<LensDefringe> defringe;
    // Area of the full image, as opposed to the strip or the part being rendered.
    IntRect imageArea;
};

// SetUpForRender divides by this, so a missing or negative scale counts as 1.
double scaleOf(const RenderParameters& parameters)
{
    return parameters.inverseScale > 0 ? parameters.inverseScale : 1.0;
}

} // namespace

DefringeStage::DefringeStage(RenderPipeline* owner, int layerIndex)
    : RenderStage(owner, QStringLiteral("Defringe"))
{
    layer = layerIndex;
}

// Returns true when the layer's settings ask for a visible effect at this scale, with the engine
// ready to run. After false the engine may hold a radius and saturation but not the other
// settings, so it should not be used.
bool DefringeStage::SetUpForRender(const MediaParams& params, int layerIndex, double scale, LensDefringe& engine)
{
    if (!EditValue::toBool(params.value(fourCharCode("DFel"), layerIndex)))
        return false;
    const QString text = params.value(fourCharCode("DFfr"), layerIndex).toString();
    if (text.isEmpty())
        return false;
    DefringeSettings settings;
    if (!settings.fromJson(text) || !settings.isEnabled())
        return false;
    // The size is in full-resolution pixels: a size of 6 at scale 4 becomes a radius of 1.5. A
    // radius that falls below the engine's minimum turns the effect off, so a strongly reduced
    // preview can skip it.
    engine.radius = float(settings.size()) / float(scale);
    engine.saturation = std::clamp(float(settings.saturation()), engine.saturationMin, engine.saturationMax);
    // A saturation of 1 or more counts as no effect.
    if (engine.saturation >= 1 || engine.minimumRadius > engine.radius)
        return false;
    engine.LoadSettings(settings.jsonObject());
    return true;
}

void DefringeStage::RequiredInputArea(const IntRect& outputArea, const IntRect&, const RenderParameters& parameters,
                                      Vector2<int>&, IntRect& inputArea)
{
    LensDefringe engine;
    inputArea = outputArea;
    // The filter looks at neighbours, so the input grows by the engine's margin on each side. When
    // the effect is off, input and output areas are the same.
    if (parameters.params && SetUpForRender(*parameters.params, layer, scaleOf(parameters), engine))
        inputArea = outputArea.Expanded(engine.Margin(), engine.Margin());
}

BFResult DefringeStage::Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                                ActiveItemRenderCacheInterface& cache)
{
    const std::shared_ptr<BFImageBuffer> input = parameters.currentInput;
    LensDefringe probe;
    const bool active = input && parameters.params &&
                        SetUpForRender(*parameters.params, layer, scaleOf(parameters), probe);
    // The engine is given float samples with three colour channels in ProPhoto RGB, linear or not;
    // other input passes through unfiltered.
    const bool workable = input && input->bytesPerSample == 4 && input->organization.colorChannels == 3 &&
                          (input->organization.colorSpace == ColorManager::kProPhotoRGB ||
                           input->organization.colorSpace == ColorManager::kLinearProPhotoRGB);
    if (!active || !workable) {
        // Handed on unchanged; a last stage fills its destination.
        if (parameters.currentOutput && input)
            parameters.currentOutput->CopyFrom(parameters.currentOutput->area.Intersection(input->area), *input);
        else
            parameters.currentOutput.reset();
        return BFResult(BFResult::kSuccess);
    }
    // A destination set by the caller is kept and written in place; otherwise a float buffer is
    // made for the stage's output area.
    if (!parameters.currentOutput)
        parameters.currentOutput = std::make_shared<BFImageBuffer>(input->organization, parameters.stageOutputArea, 4,
                                                                   input->userFlag);
    std::vector<std::shared_ptr<RenderStageTask>> tasks = DivideIntoTasks(parameters.taskCount, &parameters);
    return ProcessTasks(std::move(progress), cache, tasks);
}

std::vector<std::shared_ptr<RenderStageTask>> DefringeStage::DivideIntoTasks(int taskCount,
                                                                             RenderParameters* parameters)
{
    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    BFImageBuffer* output = parameters->currentOutput.get();
    if (!output || output->area.IsEmpty())
        return tasks;
    const std::vector<IntRect> strips =
        output->area.DivideIntoHorizontalStrips(static_cast<unsigned int>(std::max(taskCount, 1)));
    // The full source area when it is known, otherwise the oriented area.
    const IntRect imageArea = parameters->fullSourceArea.IsEmpty() ? parameters->orientedArea
                                                                   : parameters->fullSourceArea;
    for (const IntRect& strip : strips) {
        if (strip.IsEmpty())
            continue;
        auto task = std::make_shared<DefringeTask>(this, parameters);
        task->tile = std::make_shared<BFImageBuffer>(*output, strip);
        task->tileIndex = int(tasks.size());
        task->tileCount = int(strips.size());
        task->defringe = std::make_shared<LensDefringe>();
        // The result can be ignored, since the probe in Process has already accepted the same
        // parameters, layer and scale.
        SetUpForRender(*parameters->params, layer, scaleOf(*parameters), *task->defringe);
        task->imageArea = imageArea;
        tasks.push_back(task);
    }
    return tasks;
}
