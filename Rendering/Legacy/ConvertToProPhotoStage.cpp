/*
 * Converts the current input into a newly made 16-bit ProPhoto image, one strip per task. Process
 * creates the output, derives a single transform from the input and output buffers, stores it in
 * the stage and only then makes the tasks, which all use that transform. A strip that cannot be
 * converted throws.
 */
#include "ConvertToProPhotoStage.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "DummyProgressUpdateSink.h"
#include "HistogramStageArea.h"
#include "MakeStripTasks.h"
#include "PixelOrganization.h"
#include "ProgressUpdateSink.h"
#include "RenderParameters.h"
#include "TileRenderStageTask.h"
#include "TransformIntoProPhoto.h"

#include <stdexcept>

// Converts from the whole current input into its own strip, using the transform that Process has
// stored in the stage.
class ConvertToProPhotoStage::ConvertToProPhotoTask : public TileRenderStageTask
{
public:
    using TileRenderStageTask::TileRenderStageTask;

    void Run() override
    {
        AbortTester& abort = *renderParameters->abortTester;
        abort.ThrowIfAbortRequested();
        auto const* owner = static_cast<ConvertToProPhotoStage const*>(stage);
        // A refused conversion would leave the strip unwritten.
        if (!ColorManager::transformImage(owner->transform, *renderParameters->currentInput, *tile))
            throw std::runtime_error("histogram: the image cannot be converted to ProPhoto RGB");
        abort.ThrowIfAbortRequested();
        if (progressSink)
            progressSink->UpdateProgress(1.0);
        abort.ThrowIfAbortRequested();
    }
};

ConvertToProPhotoStage::ConvertToProPhotoStage(RenderPipeline* pipeline)
    : RenderStage(pipeline, QStringLiteral("HistogramConvertToProPhoto"))
{
}

std::vector<std::shared_ptr<RenderStageTask>> ConvertToProPhotoStage::DivideIntoTasks(int, RenderParameters*)
{
    return {};
}

// Ignores the rectangles passed in and takes size and area from the run's parameters, through the
// same helper as the counting stage, so both ask for the same area.
void ConvertToProPhotoStage::RequiredInputArea(const IntRect&, const IntRect&, const RenderParameters& parameters,
                                               Vector2<int>& inputImageSize, IntRect& inputArea)
{
    HistogramStageArea(parameters, inputImageSize, inputArea);
}

BFResult ConvertToProPhotoStage::Process(RenderParameters& p, std::shared_ptr<ProgressUpdateSink>,
                                         ActiveItemRenderCacheInterface& cache)
{
    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    if (!p.currentInput)
    {
        // An empty area: nothing to convert.
        p.currentOutput.reset();
        // The empty task list still goes through ProcessTasks, so the caller gets its result in
        // the usual way.
        return RenderStage::ProcessTasks(std::make_shared<DummyProgressUpdateSink>(), cache, tasks);
    }
    BFImageBuffer const& input = *p.currentInput;

    PixelOrganization organization(input.organization, false);
    organization.SetColorSpace(ColorManager::kProPhotoRGB);
    p.currentOutput = std::make_shared<BFImageBuffer>(organization, p.stageOutputArea, 2, false);
    BFImageBuffer const& output = *p.currentOutput;

    // Both buffers must exist by now, as the transform depends on the formats of each.
    transform = TransformIntoProPhoto(input, output, cache.HasItem());

    tasks = MakeStripTasks<ConvertToProPhotoTask>(p.taskCount, &p, &output, this);
    return RenderStage::ProcessTasks(std::make_shared<DummyProgressUpdateSink>(), cache, tasks);
}
