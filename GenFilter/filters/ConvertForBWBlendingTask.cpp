/*
 * Fills the pipeline's base image with a grey rendering of the run's current output, strip by
 * strip. The factory cuts the base's area into strips and gives each task one; Run converts that
 * strip into a temporary grey buffer and then expands it into the same rows of the base. Both
 * colour transforms and the base image must exist before a task runs.
 */
#include "ConvertForBWBlendingTask.h"

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "ExpandGreyToRGB.h"
#include "FilmSimulatorBlackAndWhite.h"
#include "GenerateBaseLayerStage.h"
#include "LumivaneRenderPipeline.h"
#include "MediaParams.h"
#include "RenderException.h"
#include "RenderParameters.h"

ConvertForBWBlendingTask::ConvertForBWBlendingTask(GenerateBaseLayerStage* stage_, RenderParameters* parameters)
    : TileRenderStageTask(stage_, parameters), m_stage(stage_)
{
}

void ConvertForBWBlendingTask::Run()
{
    RenderParameters& p = *renderParameters;
    AbortTester& abort = *p.abortTester;
    abort.ThrowIfAbortRequested();
    std::shared_ptr<BFImageBuffer> const source = p.currentOutput;
    auto* pipeline = static_cast<LumivaneRenderPipeline*>(m_stage->pipeline);
    if (!source || !tile || !m_stage->toSRGBTransform || !m_stage->fromSRGBTransform || !pipeline ||
        !pipeline->baseImage)
        throw RenderException();

    IntRect const strip = tile->area;
    // One grey channel of 4-byte samples, plus alpha when the source has it, so that the expansion
    // has an alpha to carry over.
    PixelOrganization org(ColorModelGray, 1, source->organization.hasAlpha);
    BFImageBuffer grey(org, strip, 4);

    // Always the default conversion: the base does not follow the edit's own
    // black-and-white settings.
    MediaParams defaults;
    RenderParameters context;
    // The context points at the local defaults, not at p's settings; both locals have to live
    // until the conversion returns. The abort tester is still the run's own.
    context.params = &defaults;
    context.abortTester = p.abortTester;
    FilmSimulatorUtils::convertToBlackAndWhite(context, nullptr, m_stage->toSRGBTransform, m_stage->fromSRGBTransform,
                                               *source, grey);
    // A view of the strip's rows in the base image, so the expansion writes straight into the
    // base.
    BFImageBuffer view(*pipeline->baseImage, strip);
    ExpandGreyToRGB(grey, view);
    abort.ThrowIfAbortRequested();
}

std::vector<std::shared_ptr<RenderStageTask>> MakeConvertForBWBlendingTasks(int stripCount,
                                                                            RenderParameters* parameters,
                                                                            BFImageBuffer const& baseImage,
                                                                            GenerateBaseLayerStage* stage)
{
    std::vector<std::shared_ptr<RenderStageTask>> tasks;
    if (baseImage.area.IsEmpty())
        return tasks;
    std::vector<IntRect> const strips =
        baseImage.area.DivideIntoHorizontalStrips(static_cast<unsigned int>(stripCount > 0 ? stripCount : 1));
    for (size_t i = 0; i < strips.size(); ++i)
    {
        // Run takes just the area from the tile and reaches the pixels through the pipeline's base
        // image.
        auto task = std::make_shared<ConvertForBWBlendingTask>(stage, parameters);
        task->tile = std::make_shared<BFImageBuffer>(baseImage, strips[i]);
        task->tileIndex = int(i);
        task->tileCount = int(strips.size());
        tasks.push_back(task);
    }
    return tasks;
}
