/*
 * Converts the current input, strip by strip, into a new float image in the working colour space
 * and leaves it in parameters.currentOutput. Process chooses the colour transform, keeps it in a
 * member that the strip tasks reach through the stage pointer, and then runs them. LoadFromCache
 * and StoreInCache share a two-value key, source colour space first and display mode second, so a
 * change to one needs the same change in the other.
 */
#include "UnpackStage.h"

#include "BFImageBuffer.h"
#include "ColorProfileWrapper.h"
#include "ColorSpaceName.h"
#include "ColorTransformWrapper.h"
#include "ConvertToProPhotoTask.h"
#include "EditParameterKeys.h"
#include "MakeEmptyProfileWrapper.h"
#include "MediaParams.h"
#include "PixelOrganization.h"
#include "RenderPipeline.h"
#include "RenderParameters.h"
#include "StageTaskFactories.h"

namespace {
// A render without edit parameters counts as mode 0 and so can share cached results with a render
// whose mode is 0.
int displayModeOf(const RenderParameters& parameters, int layer)
{
    return parameters.params ? parameters.params->value(EditKey::DisplayMode, layer).toInt() : 0;
}

int sourceColorSpace(const RenderParameters& parameters)
{
    return parameters.inputImage ? parameters.inputImage->organization.colorSpace
                                 : PixelOrganization::kColorSpaceUnassigned;
}
}  // namespace

UnpackStage::UnpackStage(RenderPipeline* pipeline) : RenderStage(pipeline, QStringLiteral("Unpack"))
{
    layer = 0;
    cacheable = true;
}

// Returns no tasks, because the strips need the output image and the transform, and both exist
// only once Process has made them.
std::vector<std::shared_ptr<RenderStageTask>> UnpackStage::DivideIntoTasks(int, RenderParameters*)
{
    return {};
}

double UnpackStage::RelativeCost(const RenderParameters&)
{
    return 0.1;
}

bool UnpackStage::LoadFromCache(ActiveItemRenderCacheInterface& cache, const RenderParameters& parameters,
                                const IntRect& area, std::shared_ptr<ActiveImageCacheEntry>& entry)
{
    // Cleared first, so that each refusal below leaves the caller with an empty entry.
    entry.reset();
    // The first stage: results stored earlier in this run cannot concern it.
    std::shared_ptr<ActiveImageCacheEntry> found =
        cache.LoadStageResult(parameters.inputArea, area, index, cacheName(), -1);
    if (!found)
        return false;
    // Read in the order StoreInCache writes. An entry stored with display mode 0 is refused once
    // the mode is 2, and a list of fewer than two values is refused before it is indexed.
    QVariantList const values = found->parameterValues.toList();
    if (values.size() < 2 || values.at(0).toInt() != sourceColorSpace(parameters) ||
        values.at(1).toInt() != displayModeOf(parameters, layer))
        return false;
    // The working colour space is not among the stored values, so it is checked on the image
    // itself: a result in 1003 is refused when the stage now works in 1103. An entry without an
    // image passes this test.
    if (found->image && found->image->organization.colorSpace != workingColorSpace)
        return false;
    entry = found;
    return true;
}

void UnpackStage::StoreInCache(ActiveItemRenderCacheInterface& cache, const RenderParameters& parameters,
                               std::shared_ptr<BFImageBuffer> result)
{
    QVariantList const values{sourceColorSpace(parameters), displayModeOf(parameters, layer)};
    auto entry = std::make_shared<ActiveImageCacheEntry>(std::move(result), QVariant(values));
    cache.StoreStageResult(entry, parameters.inputArea, index, cacheName(), -1);
    if (pipeline)
        pipeline->resultStored = true;
}

BFResult UnpackStage::Process(RenderParameters& parameters, std::shared_ptr<ProgressUpdateSink> progress,
                              ActiveItemRenderCacheInterface& cache)
{
    if (parameters.params)
        parameters.params->setCurrentLayer(layer);
    // Both are cleared before the early return, so an unconverted input ends in success with an
    // empty currentOutput and no transform left from an earlier run.
    parameters.currentOutput.reset();
    transform.reset();
    std::shared_ptr<BFImageBuffer> const input = parameters.currentInput;
    // Nothing to convert, or camera data that the basic stages colour-render.
    if (!input || input->area.IsEmpty() || input->organization.colorSpace == ColorManager::kCameraNative)
        return BFResult::kSuccess;

    // The working image is labelled with what its samples are, whatever the
    // destination's colour space is.
    PixelOrganization organization(input->organization);
    organization.SetColorSpace(workingColorSpace);
    auto working = std::make_shared<BFImageBuffer>(organization, input->area, 4, input->userFlag);
    parameters.currentOutput = working;

    ColorManager& manager = ColorManager::instance();
    ColorManager::ColorProfilePtr source;
    ColorManager::ColorProfilePtr destination;
    // The name test also accepts ProPhoto input that carries another colour space number, but only
    // when the working space is the non-linear one; linear output needs an exact match.
    bool const sameSpace = input->organization.colorSpace == workingColorSpace ||
                           (workingColorSpace == ColorManager::kProPhotoRGB &&
                            colorSpaceName(input->organization).contains(QLatin1String("ProPhoto")));
    if (sameSpace)
    {
        // The same empty profile on both sides leaves no colour change to make. The transform is
        // still needed to bring sample size, range and alpha into the working format.
        source = makeEmptyProfileWrapper();
        destination = source;
    }
    else
    {
        source = manager.profileFor(input->organization);
        destination = manager.standardProfile(workingColorSpace);
    }
    transform = manager.getColorTransform(source, input->bytesPerSample, input->maxValue,
                                          input->organization.hasAlpha, destination, working->bytesPerSample,
                                          working->maxValue, working->organization.hasAlpha, 0, cache.HasItem());
    if (!transform)
    {
        // The working image has been allocated but holds no converted samples yet, so it must not
        // reach the next stage.
        parameters.currentOutput.reset();
        return BFResult::kFailure;
    }

    std::vector<std::shared_ptr<RenderStageTask>> tasks =
        DivideIntoStripTasks<ConvertToProPhotoTask>(parameters.taskCount, &parameters, working.get(), this);
    // Set before the tasks run, since they read it through the stage, and cleared afterwards so
    // that the permission to give rows back does not outlive this run.
    releaseInput = parameters.currentInputReadOnce;
    BFResult const result = RenderStage::ProcessTasks(std::move(progress), cache, tasks);
    releaseInput = false;
    return result;
}
