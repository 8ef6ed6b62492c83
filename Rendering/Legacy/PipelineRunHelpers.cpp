/*
 * Runs render pipelines over whole images in memory. The functions that return an image follow one
 * path: reject an empty source, make a destination with the result's area and format, equip a
 * pipeline with the transforms it needs, and let runToDestination wrap it all in a request. The
 * destination is handed back only when the run reports 0, so an empty pointer is the sign of
 * failure. Resizing first tries the GPU and a plain copy. The two functions at the end do the
 * rectangle arithmetic that RunInputPipeline uses to find its output frame.
 */
#include "PipelineRunHelpers.h"

#include "LanczosResizeOnGPU.h"

#include "ActiveItemRenderCacheInterface.h"
#include "AppEnvironment.h"
#include "BFImageBuffer.h"
#include "ColorProfileWrapper.h"
#include "CropRotateResizeRenderPipeline.h"
#include "InputRenderPipeline.h"
#include "MediaParams.h"
#include "OrientationGeometry.h"
#include "OrientationRenderPipeline.h"
#include "GamutCompression.h"
#include "OutputRenderPipeline.h"
#include "PipelineRunRequest.h"
#include "PixelOrganization.h"
#include "ProgressAbortDelegate.h"
#include "ResizeRenderPipeline.h"
#include "RunPipelineInBlocks.h"

#include <lcms2.h>

#include <cmath>

namespace {
using BufferPtr = std::shared_ptr<BFImageBuffer>;

// A new image like the source in sample size, maximum and flag.
BufferPtr makeDestination(const BFImageBuffer& source, const PixelOrganization& organization, const IntRect& area,
                          int bytesPerSample)
{
    auto destination = std::make_shared<BFImageBuffer>(organization, area, bytesPerSample, false);
    destination->maxValue = source.maxValue;
    destination->userFlag = source.userFlag;
    return destination;
}

// Runs the pipeline with an unbound cache interface: the destination on
// success, empty otherwise.
BufferPtr runToDestination(std::shared_ptr<RenderPipeline> pipeline, const BufferPtr& source,
                           const BufferPtr& destination, const MediaParams& params, const IntRect& fullSourceArea,
                           const IntRect& outputFrame, int kind, int taskCount,
                           const std::shared_ptr<ProgressAbortDelegate>& progress)
{
    // The request takes this local object by address, so it must outlive the run below.
    ActiveItemRenderCacheInterface cache;
    // outputFrame is what the full source area maps to; the destination's own area decides which
    // part of that is rendered.
    PipelineRunRequest request(progress, OrientationOf(source->organization), 0, nullptr, taskCount, params, false,
                               false, true, fullSourceArea, fullSourceArea, fullSourceArea, outputFrame, 1, kind,
                               source, nullptr, destination, &cache);
    const int result = RunPipelineInBlocks(request, pipeline);
    return result == 0 ? destination : BufferPtr();
}

// A holder with a null handle means "no profile". Passed as both ends of a transform, it asks for
// a change of sample format without a change of colour.
ColorManager::ColorProfilePtr profileWithoutHandle()
{
    return std::make_shared<ColorManager::ColorProfileWrapper>(nullptr, QString());
}

bool supportsPerceptual(const ColorManager::ColorProfilePtr& profile, cmsUInt32Number direction)
{
    // The order matters: lcms is asked only once the holder is known to exist and to have a
    // profile.
    return profile && profile->hasProfile()
           && cmsIsIntentSupported(static_cast<cmsHPROFILE>(profile->handle()), INTENT_PERCEPTUAL, direction);
}

bool abortRequested(const std::shared_ptr<ProgressAbortDelegate>& progress)
{
    return progress && progress->AbortRequested();
}
}  // namespace

BufferPtr RunOutputPipeline(const BufferPtr& source, const IntRect& area, int kind, int maxValue,
                            const PixelOrganization& target, ColorManager::ColorProfilePtr& outputProfile,
                            int taskCount, bool keepTransform, bool compressGamut)
{
    if (!source)
        return BufferPtr();

    int maximum = maxValue;
    // An explicit maximum wins. Without one, a 16-bit source gives 65535 for kind 0 but 255 for
    // any other kind.
    if (maximum <= 0) {
        if (kind != 0)
            maximum = 255;
        else if (source->bytesPerSample == 1)
            maximum = 255;
        else
            // 16-bit and float sources alike: 2^(8 x 4) - 1 would not fit a
            // sample, so float sources get 16 bits too.
            maximum = 65535;
    }
    // A maximum of 255 fits one byte; 256 or 1023 already takes two.
    const int bytesPerSample = maximum < 256 ? 1 : 2;

    // The destination covers the whole source area, while the area argument becomes the run's
    // source area and output frame.
    auto destination = std::make_shared<BFImageBuffer>(target, source->area, bytesPerSample, false);
    destination->maxValue = maximum;
    destination->userFlag = source->userFlag;

    ColorManager& colors = ColorManager::instance();
    ColorManager::ColorProfilePtr sourceProfile;
    // A camera-native source leaves sourceProfile null, which ends in the format-only conversion
    // below.
    if (source->organization.colorSpace != ColorManager::kCameraNative)
        sourceProfile = colors.profileFor(source->organization);
    // Compares pointers, not profile contents: two holders of the same profile count as different.
    // outputProfile is a reference, so the caller sees the replacement and can tell that no colour
    // conversion took place.
    if (sourceProfile.get() == outputProfile.get()) {
        sourceProfile = profileWithoutHandle();
        outputProfile = sourceProfile;
    }
    ColorManager::ColorProfilePtr from = sourceProfile;
    ColorManager::ColorProfilePtr to = outputProfile;
    // A profile may support the intent in one direction only, so each is tested for its own role.
    // The empty holder set above fails here too, which is how equal profiles reach the format-only
    // path. Unlike there, outputProfile keeps its value.
    if (!supportsPerceptual(from, LCMS_USED_AS_INPUT) || !supportsPerceptual(to, LCMS_USED_AS_OUTPUT)) {
        // A conversion of the sample format only.
        from = profileWithoutHandle();
        to = from;
    }
    auto pipeline = std::make_shared<OutputRenderPipeline>();
    // Needed even when the gamut compression takes over, because OutputRenderStageTask throws
    // without it.
    pipeline->colorTransform =
        colors.getColorTransform(from, source->bytesPerSample, source->maxValue, source->organization.hasAlpha, to,
                                 bytesPerSample, maximum, target.hasAlpha, int(target.colorModel), keepTransform);
    // Without a transform nothing would be written into the destination.
    if (!pipeline->colorTransform)
        return BufferPtr();
    // These conditions mirror how the task reads the source: as interleaved uint16_t samples,
    // three to a pixel, with no place for alpha in its float buffer.
    if (compressGamut && source->bytesPerSample == 2 && source->organization.colorChannels == 3 &&
        !source->organization.hasAlpha && !target.hasAlpha && !source->IsPlanar()) {
        // Without a compression for this pair of profiles, the plain transform made above does the
        // work.
        if (std::shared_ptr<const GamutCompression> gamut = GamutCompression::between(from, source->maxValue, to)) {
            // The source side is described as the task's intermediate buffer is: 4-byte floats
            // with a maximum of 1 and no alpha.
            pipeline->fromLinear = colors.getColorTransform(gamut->linearProfile(), 4, 1, false, to,
                                                            bytesPerSample, maximum, false, 0, keepTransform);
            // The task picks its path by gamutCompression alone and then uses fromLinear, so the
            // first is set only when the second exists.
            if (pipeline->fromLinear)
                pipeline->gamutCompression = gamut;
        }
    }
    return runToDestination(pipeline, source, destination, MediaParams(), area, area, kind, taskCount, nullptr);
}

// The scale follows from sourceArea and targetFrame; targetArea only selects a part. A 4000 x 3000
// source with a 1000 x 750 frame is scaled to a quarter, and an area of 500 x 750 at the frame's
// origin yields its left half.
BufferPtr RunResizePipeline(const BufferPtr& source, const IntRect& sourceArea, const IntRect& targetFrame,
                            const IntRect& targetArea, int taskCount,
                            const std::shared_ptr<ProgressAbortDelegate>& progress)
{
    if (!source)
        return BufferPtr();
    // A compute device enabled for the resize renders large tiles; whatever
    // it declines or fails is resized on the CPU.
    std::shared_ptr<GPDevice> device;
    if (BufferPtr tile = LanczosResizeOnGPU(source, sourceArea, targetFrame, targetArea, device))
        return tile;
    BufferPtr destination = makeDestination(*source, source->organization, targetArea, source->bytesPerSample);
    if (targetFrame == sourceArea) {
        // A plain copy; pixels the source does not have would stay unwritten.
        if (!targetArea.EnclosedBy(source->area))
            return BufferPtr();
        destination->CopyFrom(targetArea, *source);
        return destination;
    }
    return runToDestination(std::make_shared<ResizeRenderPipeline>(), source, destination, MediaParams(),
                            sourceArea, targetFrame, 0, taskCount, progress);
}

QList<BufferPtr> RunResizePipelines(const BufferPtr& source, const IntRect& sourceArea,
                                    const QList<IntRect>& targetFrames, const QList<IntRect>& targetAreas,
                                    int taskCount, const std::shared_ptr<ProgressAbortDelegate>& progress)
{
    QList<BufferPtr> results;
    if (targetFrames.size() != targetAreas.size())
        return results;
    for (int i = 0; i < targetFrames.size(); ++i) {
        // Leaves a partial list behind, which the second test after the loop discards. That test
        // also catches an abort raised during the last resize.
        if (abortRequested(progress))
            break;
        BufferPtr resized = RunResizePipeline(source, sourceArea, targetFrames.at(i), targetAreas.at(i), taskCount,
                                              progress);
        // One missing entry would shift every later one against its frame.
        if (!resized)
            return QList<BufferPtr>();
        results.append(resized);
    }
    if (abortRequested(progress))
        return QList<BufferPtr>();
    return results;
}

BufferPtr RunCropRotateResizePipeline(const BufferPtr& source, const IntRect& sourceArea,
                                      const IntRect& targetFrame, const IntRect& targetArea,
                                      const MediaParams& params, int taskCount,
                                      const std::shared_ptr<ProgressAbortDelegate>& progress)
{
    if (!source)
        return BufferPtr();
    // Equal frames get no plain copy as in RunResizePipeline, since params may still crop or
    // rotate.
    BufferPtr destination = makeDestination(*source, source->organization, targetArea, source->bytesPerSample);
    return runToDestination(std::make_shared<CropRotateResizeRenderPipeline>(), source, destination, params,
                            sourceArea, targetFrame, 0, taskCount, progress);
}

BufferPtr RunOrientationPipeline(const BufferPtr& source, const IntRect& area, int taskCount,
                                 const std::shared_ptr<ProgressAbortDelegate>& progress)
{
    if (!source)
        return BufferPtr();
    IntRect oriented;
    // area is in stored coordinates, but the destination has to be upright: for a code that
    // exchanges the sides, 600 x 400 becomes 400 x 600.
    StoredToOrientedRect(OrientationOf(source->organization), source->area, area, oriented);
    // Works on a copy, so the source keeps its code. The result must carry 1, or a later reader
    // would turn it a second time.
    PixelOrganization organization(source->organization);
    SetOrientation(organization, 1);
    BufferPtr destination = makeDestination(*source, organization, oriented, source->bytesPerSample);
    return runToDestination(std::make_shared<OrientationRenderPipeline>(), source, destination, MediaParams(),
                            source->area, source->area, 0, taskCount, progress);
}

BufferPtr RunInputPipeline(const BufferPtr& source, const IntRect& sourceArea, const IntRect& frame,
                           const IntRect& targetArea, const MediaParams& params, int taskCount,
                           const std::shared_ptr<ProgressAbortDelegate>& progress)
{
    if (!source)
        return BufferPtr();
    const int orientation = OrientationOf(source->organization);
    // frame is upright while sourceArea is stored, so outputFrame is worked out in stored
    // orientation. A 6000 x 4000 source with code 6 and a 1000 x 1500 frame has the factors 1500 /
    // 6000 and 1000 / 4000, both 0.25, and an output frame of 1500 x 1000.
    const std::pair<double, double> factors = ScaleFactorsForOrientation(sourceArea, frame, orientation);
    const IntRect outputFrame = ScaleRect(sourceArea, factors.first, factors.second);

    PixelOrganization organization(source->organization);
    SetOrientation(organization, 1);
    auto pipeline = std::make_shared<InputRenderPipeline>();
    const int colorSpace = source->organization.colorSpace;
    if (colorSpace != ColorManager::kProPhotoRGB && colorSpace != PixelOrganization::kColorSpaceUnassigned) {
        ColorManager& colors = ColorManager::instance();
        const ColorManager::ColorProfilePtr profile = colors.profileFor(source->organization);
        // Standalone, every source is brought into the working space; as a
        // host's editor, only from a profile that converts both ways.
        const bool convert = AppEnvironment::instance().launchMode() == AppEnvironment::kStandaloneLaunchMode || !profile ||
                             !profile->hasProfile() ||
                             (supportsPerceptual(profile, LCMS_USED_AS_INPUT) &&
                              supportsPerceptual(profile, LCMS_USED_AS_OUTPUT));
        if (convert) {
            // The sample size 2 and maximum 32768 are those of the destination made below; the two
            // places have to agree.
            pipeline->colorTransform = colors.getColorTransformSameFormat(
                profile, colors.standardProfile(ColorManager::kProPhotoRGB), 2, 32768,
                source->organization.hasAlpha, int(source->organization.colorModel), false);
            // Nothing would be written into the destination without it.
            if (!pipeline->colorTransform)
                return BufferPtr();
            // Set only after a conversion; otherwise the result keeps the source's colour space,
            // which still describes its pixels.
            organization.SetColorSpace(ColorManager::kProPhotoRGB);
        }
    }
    // makeDestination does not fit here: it would copy the source's maximum, while this result has
    // 32768 whatever the source holds.
    auto destination = std::make_shared<BFImageBuffer>(organization, targetArea, 2, false);
    destination->maxValue = 32768;
    return runToDestination(pipeline, source, destination, params, sourceArea, outputFrame, 0, taskCount, progress);
}

void RunPipelines(PipelineRunRequest& request, const QList<std::shared_ptr<RenderPipeline>>& pipelines)
{
    // The request goes to each run by reference, so whatever one run changes in it the next one
    // sees.
    for (std::shared_ptr<RenderPipeline> pipeline : pipelines)
        RunPipelineInBlocks(request, pipeline);
}

IntRect ScaleRect(const IntRect& rect, double sx, double sy)
{
    // Scaling edges instead of sizes keeps neighbours joined: 0 to 5 and 5 to 9 at 0.5 become 0 to
    // 3 and 3 to 5. floor rounds halves upwards below zero too, so -2.5 gives -2, where a bare
    // cast after adding 0.5 would treat negative edges differently.
    auto scaled = [](int edge, double factor) { return static_cast<int>(std::floor(edge * factor + 0.5)); };
    return IntRect(scaled(rect.left, sx), scaled(rect.top, sy), scaled(rect.right, sx), scaled(rect.bottom, sy));
}

std::pair<double, double> ScaleFactorsForOrientation(const IntRect& from, const IntRect& to, int orientation)
{
    // A zero side would give infinity or NaN, which ScaleRect could not convert to int; factor 0
    // collapses the rectangle instead.
    auto ratio = [](int numerator, int denominator) {
        return denominator == 0 ? 0.0 : double(numerator) / double(denominator);
    };
    const int fromWidth = from.right - from.left;
    const int fromHeight = from.bottom - from.top;
    const int toWidth = to.right - to.left;
    const int toHeight = to.bottom - to.top;
    // Codes 5 to 8 exchange the sides: the stored width becomes the upright height.
    if (orientation >= 5 && orientation <= 8)
        return {ratio(toHeight, fromWidth), ratio(toWidth, fromHeight)};
    return {ratio(toWidth, fromWidth), ratio(toHeight, fromHeight)};
}
