/*
 * Writes the float result of an edit into the output buffer, as gamma-only packing or through a
 * colour transform. Process checks both images and sets transform and releaseInput before it calls
 * RenderStage::Process, because the strip tasks made by DivideIntoTasks read both fields from the
 * stage.
 */
#include "PackStage.h"

#include "BFImageBuffer.h"
#include "LogToConsole.h"
#include "PackStageTask.h"
#include "PixelOrganization.h"
#include "RenderParameters.h"
#include "StageTaskFactories.h"

namespace {
bool isProPhoto(int colorSpace)
{
    return colorSpace == ColorManager::kProPhotoRGB || colorSpace == ColorManager::kLinearProPhotoRGB;
}

// Spaces that differ at most in their tone curve, or an output that names
// no space of its own.
bool gammaOnly(int from, int to)
{
    // The test runs on the target: an unassigned output takes the samples of any input space,
    // while an unassigned input going to a named space still needs a transform.
    return from == to || to == PixelOrganization::kColorSpaceUnassigned || (isProPhoto(from) && isProPhoto(to));
}
}  // namespace

PackStage::PackStage(RenderPipeline* pipeline) : RenderStage(pipeline, QStringLiteral("Pack"))
{
    layer = kLayer;
    cacheable = false;
}

std::vector<std::shared_ptr<RenderStageTask>> PackStage::DivideIntoTasks(int taskCount, RenderParameters* parameters)
{
    if (!parameters || !parameters->currentOutput)
        return {};
    return DivideIntoStripTasks<PackStageTask>(taskCount, parameters, parameters->currentOutput.get(), this);
}

double PackStage::RelativeCost(const RenderParameters&)
{
    return 0.2;
}

BFResult PackStage::Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                            ActiveItemRenderCacheInterface& cache)
{
    BFImageBuffer const* output = parameters.currentOutput.get();
    if (!output || output->area.IsEmpty())
        return BFResult::kSuccess;
    BFImageBuffer const* input = parameters.currentInput.get();
    // Leaving the output as it was would hand the caller pixels nobody
    // wrote as a finished render.
    if (!input || input->bytesPerSample != 4 || !output->area.EnclosedBy(input->area))
    {
        LogToConsole(QStringLiteral("Pack: the output needs a float image that covers it; the render fails"));
        return BFResult::kFailure;
    }
    if (output->bytesPerSample != 1 && output->bytesPerSample != 2)
    {
        LogToConsole(QStringLiteral("Pack: an output of %1 bytes per sample cannot be written; the render fails")
                         .arg(output->bytesPerSample));
        return BFResult::kFailure;
    }
    // The field outlives a run, so a transform left from an earlier output would otherwise convert
    // a run that needs only the gamma change.
    transform.reset();
    // Rows may be given back only when nobody else reads the input.
    releaseInput = parameters.currentInputWritable;
    if (!gammaOnly(input->organization.colorSpace, output->organization.colorSpace))
    {
        ColorManager& manager = ColorManager::instance();
        // The source is described as 4-byte samples with a maximum of 1, the target by the
        // output's own sample size and maximum.
        transform = manager.getColorTransform(manager.profileFor(input->organization), 4, 1,
                                              input->organization.hasAlpha, manager.profileFor(output->organization),
                                              output->bytesPerSample, output->maxValue,
                                              output->organization.hasAlpha, 0, true);
        if (!transform)
            return BFResult::kFailure;
    }
    BFResult const result = RenderStage::Process(parameters, std::move(progress), cache);
    releaseInput = false;
    return result;
}
