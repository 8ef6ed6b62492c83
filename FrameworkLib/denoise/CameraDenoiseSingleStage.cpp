/*
 * Runs noise filters as single stages on images the caller supplies, apart from the staged run:
 * the pyramid filter on camera values or on RLSE codes, and a gradient filter on RLSE codes. The
 * two denoise entry points first call prepare_run, which loads the noise parameters, ISO and scale
 * factor that the stages use. The pyramid stages then set up the shared filter, load the noise
 * model and repeat the passes. They leave their result in the caller's image, while the gradient
 * filter swaps its source and destination.
 */
#include "CameraDenoise.h"

#include "ColorManager.h"

#include "GPImage.h"

#include <algorithm>
#include <cstdio>

namespace {
float const kOnes[3] = {1.0f, 1.0f, 1.0f};

// Takes over the layout, area and white of the image but not its pixels; the samples are left for
// a filter or conversion to write.
BFImageBufferPtr floatCopyOf(BFImageBuffer const& image)
{
    auto b = std::make_shared<BFImageBuffer>(image.organization, image.area, 4, false);
    b->maxValue = image.maxValue;
    return b;
}
} // namespace

// Without an image minSide keeps its earlier value, which pyramid_depth would go on using.
bool CameraDenoise::update_min_side(BFImageBuffer const* image)
{
    if (!image)
        return false;
    minSide = std::min(image->Width(), image->Height());
    return true;
}

int CameraDenoise::set_min_side(IntRect const& area)
{
    minSide = std::min(area.Width(), area.Height());
    return minSide;
}

bool CameraDenoise::denoise_laplacian_dmz(ImageMediaItem const& item, MediaParams const& parameters, int,
                                          IntRect const& rasterArea, IntRect const&, BFImageBufferPtr const& image,
                                          int threads)
{
    // Nothing to do counts as success: no image, a flagged image, or a run that prepare_run
    // declines, for instance because noise reduction is off or the ISO is not above zero.
    if (!image || image->userFlag || !prepare_run(item, parameters, 0, rasterArea))
        return true;
    return laplacian_dmz_camera(image, noiseParameters.cameraRecord(), threads, iso, noiseParameters.settings());
}

bool CameraDenoise::denoise_laplacian_dmz_rlse(ImageMediaItem const& item, MediaParams const& parameters, int,
                                               IntRect const& rasterArea, IntRect const&,
                                               BFImageBufferPtr const& image, int threads)
{
    if (!image || image->userFlag || !prepare_run(item, parameters, 0, rasterArea))
        return true;
    return laplacian_dmz_rlse(image, noiseParameters.cameraRecord(), threads, iso, noiseParameters.settings());
}

// The staged passes use the same filter object and leave other values in it, so these settings are
// made anew for each single stage.
void CameraDenoise::prepareSingleStage(NoiseReductionSettings const& settings, int threads)
{
    DirectionalMedianZone& dmz = dmzFilter.dmz;
    dmz.setMethod(1);
    dmz.colorSpace = 0;
    dmz.setLumaStrength(settings.lumaStrength);
    dmz.setChromaStrength(settings.chromaStrength);
    dmz.setWindowSize(settings.chromaWindow, false);
    dmz.cameraNoiseModel.levelNoiseGrowth = settings.levelNoiseFactor;
    dmz.useZones = settings.useZones;
    // Luma and chroma share one count, so a 2 in either setting gives two iterations to both; any
    // other combination gives one.
    dmz.iterations = settings.lumaIterations == 2 || settings.chromaIterations == 2 ? 2 : 1;
    dmz.setThreadLimit(std::max(threads, 0));
    dmzFilter.setThreadLimit(std::max(threads, 0));
    dmzFilter.filterOnDecompose = true;
    dmzFilter.finishAfterReconstruct = true;
    dmzFilter.keepOutOfRangeSamples = false;
    dmzFilter.setInterpolation(1, 5, 0.5f);
    dmzFilter.scaleFactor = scaleFactor;
}

bool CameraDenoise::laplacian_dmz_camera(BFImageBufferPtr const& image, CameraNoiseRecord const& camera, int threads,
                                         float runIso, NoiseReductionSettings settings)
{
    if (!image)
        return false;
    // Must come before loadNoiseModel, which scales the model to this white.
    maxChannelValue = image->maxValue;
    prepareSingleStage(settings, threads);
    dmzFilter.limitExcursion = true;
    std::snprintf(dmzFilter.algorithmName, sizeof dmzFilter.algorithmName, "%s", "Laplacian Pyramid DMZ");
    loadNoiseModel(camera, runIso);
    // Every pass writes its result back into the image (with the excursion
    // limit), so a repeated pass continues from the previous one.
    for (int pass = 0; pass < std::max(dmzFilter.passCount, 1); ++pass)
    {
        // The next pass reads the image again, not this buffer, so each pass can start with a
        // fresh one and drop it afterwards.
        BFImageBufferPtr result = floatCopyOf(*image);
        if (!dmzFilter.setImages(image, result, image->area) || !dmzFilter.setLevelCount(settings.pyramidLevels) ||
            !dmzFilter.initialize() || !dmzFilter.decompose() || !dmzFilter.reconstruct())
            return false;
    }
    return true;
}

bool CameraDenoise::laplacian_dmz_rlse(BFImageBufferPtr const& image, CameraNoiseRecord const& camera, int threads,
                                       float runIso, NoiseReductionSettings settings)
{
    // Unlike the skipped cases in the entry point, two strengths at or below 0.0001 are reported
    // as false.
    if (!image || (settings.lumaStrength <= 0.0001f && settings.chromaStrength <= 0.0001f))
        return false;
    maxChannelValue = image->maxValue;
    // The passes run between these two buffers, so the caller's image is not a filter target and
    // receives its samples in the final conversion.
    BFImageBufferPtr result = floatCopyOf(*image);
    BFImageBufferPtr rlse = floatCopyOf(*image);
    prepareSingleStage(settings, threads);
    dmzFilter.limitExcursion = false;
    std::snprintf(dmzFilter.algorithmName, sizeof dmzFilter.algorithmName, "%s", "Laplacian Pyramid DMZ RLSE");
    loadNoiseModel(camera, runIso);
    ElectronicNoiseModel& model = dmzFilter.dmz.cameraNoiseModel;
    int floors[3] = {0, 0, 0};
    // The order matters: the floors are taken from the model before convertToLog changes it to the
    // variances of the codes.
    if (!model.snrThresholds(0.1f, floors[0], floors[1], floors[2]) || !model.convertToLog(kOnes, cameraMatrix))
        return false;
    if (!colorConversion->Camera_to_RLSE(*image, *rlse, floors[0], floors[1], floors[2], true))
        return false;
    // The buffer was made with the camera's colour space and white, but it will hold RLSE codes,
    // and the conversion back starts from it.
    result->organization.SetColorSpace(ColorManager::kRLSE);
    result->maxValue = rlse->maxValue;
    for (int pass = 0; pass < std::max(dmzFilter.passCount, 1); ++pass)
    {
        if (!dmzFilter.setImages(rlse, result, image->area) || !dmzFilter.setLevelCount(settings.pyramidLevels) ||
            !dmzFilter.initialize() || !dmzFilter.decompose() || !dmzFilter.reconstruct())
            return false;
        // The write-back left the result in rlse as well.
    }
    return colorConversion->RLSE_to_Camera(*result, *image, true);
}

// After success the result is in source, or in gpuInImg in device mode, since the images are
// swapped. A failure returns before the swap.
bool CameraDenoise::gradient_noise_filter(BFImageBufferPtr& source, BFImageBufferPtr& destination,
                                          CameraNoiseRecord const& camera, int threads, float runIso,
                                          NoiseReductionSettings const& settings)
{
    bool const onDevice = deviceMode;
    if (onDevice ? (!gpuInImg || !gpuOutImg || !device) : (!source || !destination))
        return false;
    // On the processor the input has to be tagged as RLSE already; no conversion is done here.
    if (!onDevice && source->organization.colorSpace != ColorManager::kRLSE)
        return false;
    // The model is scaled to the white of the image being filtered, not to maxChannelValue.
    int const fullScale = onDevice ? int(gpuInImg->descriptor().maxChannelValue) : source->maxValue;
    set_thread_count(threads);
    GradientNoiseFilter2D& g = gradientFilter;
    // The noise of the camera's RLSE codes, per channel.
    ElectronicNoiseModel& model = g.cameraNoiseModel;
    model.setCameraData(camera);
    model.setIso(fullScale, runIso);
    if (!model.convertToLog(kOnes, cameraMatrix))
        return false;
    // Copied only after the conversion to log, so that the filter gets one table of code variances
    // for each channel.
    for (int c = 0; c < 3; ++c)
        g.varianceTables[c] = model.noiseData[c];
    g.gradientShaperXoffset = settings.gradientShaperXoffset;
    g.gradientShaperWidth = settings.gradientShaperWidth;
    if (!g.setWindows(settings.gradientWindow, settings.smoothingStrength))
        return false;
    if (onDevice)
    {
        if (!g.setGPUImages(device, gpuInImg, gpuOutImg, nullptr) || !g.filter())
            return false;
        std::swap(gpuInImg, gpuOutImg);
        return true;
    }
    // The swap turns this buffer into the source, and a following call would refuse it without the
    // RLSE tag.
    destination->organization.SetColorSpace(ColorManager::kRLSE);
    if (!g.setImages(*source, *destination, IntRect()) || !g.filter())
        return false;
    std::swap(source, destination);
    return true;
}
