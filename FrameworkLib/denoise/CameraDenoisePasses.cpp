/*
 * Runs the pyramid denoising stages in a fixed order: luma, then smoothing, both on RGB, then
 * chroma on LCC. select_stages turns the settings into flags and pass counts, and run_dmz_stages
 * follows them. A pass reads one image and writes the other, then the two are swapped, so the
 * newest result is in work, or in gpuInImg in device mode. The stages share one dmzFilter, so each
 * sets it up again before filtering.
 */
#include "CameraDenoise.h"

#include "ColorManager.h"

#include <algorithm>
#include <cstdio>

namespace {
float const kOnes[3] = {1.0f, 1.0f, 1.0f};
}

// The requests cap the passes and the settings can lower them. With chromaRequest 2 and
// chromaIterations 1, one chroma pass is left; with chromaIterations 0, doChroma is false whatever
// the strength.
void CameraDenoise::select_stages(int lumaRequest, int, int chromaRequest, NoiseReductionSettings const& settings)
{
    scaledLumaStrength = settings.lumaStrength / lumaDivisor;
    lumaPasses = lumaRequest;
    doLuma = lumaRequest > 0 && scaledLumaStrength > stageThreshold;
    // Cleared so that the pass loop in run_dmz_stages does nothing when the stage is off.
    if (!doLuma)
        lumaPasses = 0;
    chromaPasses = std::min(chromaRequest, settings.chromaIterations);
    doChroma = chromaRequest > 0 && settings.chromaStrength > stageThreshold && chromaPasses > 0;
    doSmoothing = settings.smoothingStrength > stageThreshold;
    doHotPixels = settings.hotPixelStrength > stageThreshold;
    doFineGrain = settings.fineGrainStrength > stageThreshold;
}

// work and spare are references because the stages swap them; after success on the processor, work
// names the result, which need not be the buffer the caller passed under that name.
bool CameraDenoise::run_dmz_stages(BFImageBufferPtr& work, BFImageBufferPtr& spare, int threads,
                                   NoiseReductionSettings const& settings)
{
    select_stages(1, 0, 2, settings);
    CameraNoiseRecord const& camera = noiseParameters.cameraRecord();
    if (scaledLumaStrength > stageThreshold)
    {
        for (int pass = 0; pass < lumaPasses; ++pass)
        {
            // The strength reaches laplacian_dmz_rgb through this member, so it must be set before
            // the call. The unscaled setting is used here; the scaled one only decides whether the
            // stage runs.
            dmzStrength = settings.lumaStrength;
            if (!laplacian_dmz_rgb(work, spare, camera, threads, iso, settings))
                return false;
        }
    }
    if (doSmoothing)
    {
        // Smoothing is the same RGB pass at four times the setting, so 0.5 filters with strength
        // 2.0.
        dmzStrength = settings.smoothingStrength * 4.0f;
        if (!laplacian_dmz_rgb(work, spare, camera, threads, iso, settings))
            return false;
    }
    if (doChroma)
    {
        // The floors of the encoding come from this run's noise model before
        // the conversion that uses them.
        loadNoiseModel(camera, iso);
        if (!dmzFilter.dmz.cameraNoiseModel.snrThresholds(offsetSnr, Ro, Go, Bo))
            return false;
        if (deviceMode)
        {
            // Encoding, filtering and the way back must run in this order, and a failure ends the
            // chain. The device conversions take no image because they work on the member images.
            if (!camera_to_lcc_gpu(float(Ro), float(Go), float(Bo)) ||
                !laplacian_dmz_lcc(work, spare, camera, threads, iso, settings) || !lcc_to_rgb_gpu())
                return false;
        }
        else if (!camera_to_lcc(*work, float(Ro), float(Go), float(Bo)) ||
                 !laplacian_dmz_lcc(work, spare, camera, threads, iso, settings) || !lcc_to_rgb(*work))
            return false;
        // The samples are now RLSE codes, not camera values. The later steps read this flag to
        // avoid encoding twice, and finish_image uses it to convert back.
        inRlse = true;
    }
    return true;
}

// Sets what both pyramid stages have in common, so nothing here carries over from an earlier use
// of the filter. Negative thread counts are passed on to the filter as 0. The stage's own method,
// strengths and windows come afterwards.
void CameraDenoise::preparePyramid(char const* name, int threads)
{
    colorConversion = &ColorSpaceConversion::instance();
    set_thread_count(threads);
    dmzFilter.setThreadLimit(std::max(threads, 0));
    dmzFilter.dmz.setThreadLimit(std::max(threads, 0));
    std::snprintf(dmzFilter.algorithmName, sizeof dmzFilter.algorithmName, "%s", name);
    dmzFilter.filterOnDecompose = true;
    dmzFilter.setInterpolation(1, 5, 0.5f);
    dmzFilter.scaleFactor = scaleFactor;
    dmzFilter.finishAfterReconstruct = false;
    dmzFilter.levelMode = 0;
}

// Scales the model to maxChannelValue, so that member must already hold the white of this run's
// image.
void CameraDenoise::loadNoiseModel(CameraNoiseRecord const& camera, float runIso)
{
    ElectronicNoiseModel& model = dmzFilter.dmz.cameraNoiseModel;
    model.setCameraData(camera);
    model.setIso(maxChannelValue, runIso);
}

// One pass on luma alone, at dmzStrength. When the picture is too small for any level it returns
// true without a swap, and work stays as it was.
bool CameraDenoise::laplacian_dmz_rgb(BFImageBufferPtr& work, BFImageBufferPtr& spare,
                                      CameraNoiseRecord const& camera, int threads, float runIso,
                                      NoiseReductionSettings const& settings)
{
    preparePyramid("Laplacian Pyramid DMZ", threads);
    dmzFilter.keepOutOfRangeSamples = false;
    if (!hasPassImages(work, spare))
        return false;
    // pyramid_depth reads minSide, so it has to be set first. With pyramidLevels 5 and scale
    // factor 2, 32 / 2 = 16 gives four levels, or 0 if a sixteenth of minSide falls below
    // minTopLevelSize.
    minSide = passMinSide(spare);
    int const levels = pyramid_depth(settings.pyramidLevels);
    if (levels <= 0)
        return true;
    if (!setPassImages(work, spare) || !dmzFilter.setLevelCount(levels))
        return false;
    DirectionalMedianZone& dmz = dmzFilter.dmz;
    dmz.setMethod(1);
    dmz.colorSpace = 0;
    dmzFilter.limitExcursion = true;
    dmz.setLumaStrength(dmzStrength);
    dmz.setChromaStrength(0.0f);
    dmz.setWindowSize(3, false);
    dmz.cameraNoiseModel.levelNoiseGrowth = settings.lumaLevelNoiseFactor;
    dmz.useZones = settings.useZones;
    dmz.iterations = 1;
    loadNoiseModel(camera, runIso);
    if (!dmzFilter.initialize() || !dmzFilter.decompose() || !dmzFilter.reconstruct())
        return false;
    // Reached only after all three steps succeed, so after a failure work still names the input.
    swapPassImages(work, spare);
    return true;
}

bool CameraDenoise::laplacian_dmz_lcc(BFImageBufferPtr& work, BFImageBufferPtr& spare,
                                      CameraNoiseRecord const& camera, int threads, float runIso,
                                      NoiseReductionSettings const& settings)
{
    preparePyramid("Laplacian Pyramid DMZ LCC", threads);
    if (!doChroma)
        return true;
    if (!hasPassImages(work, spare))
        return false;
    DirectionalMedianZone& dmz = dmzFilter.dmz;
    dmz.setMethod(6);
    dmz.colorSpace = 1;
    dmzFilter.limitExcursion = false;
    dmz.setLumaStrength(0.0f);
    dmzFilter.lumaPassCount = 1;
    dmz.setChromaStrength(settings.chromaStrength);
    dmz.setWindowSize(settings.chromaWindow, false);
    dmz.cameraNoiseModel.levelNoiseGrowth = settings.levelNoiseFactor;
    dmz.useZones = settings.useZones;
    dmz.lumaMaxPyramidLevel = 4;
    dmz.lumaWindowMax = 3;
    dmz.chromaMaxPyramidLevel = 6;
    dmz.chromaWindowMax = 5;
    // With chromaPasses 2 and one luma pass, chromaPassCount and passCount both become 2; the
    // upper limit is 3.
    dmzFilter.chromaPassCount = std::min(std::max(chromaPasses, 1), 3);
    dmzFilter.passCount = std::min(std::max(std::max(dmzFilter.lumaPassCount, chromaPasses), 1), 3);
    // Colour differences are negative as often as positive.
    dmzFilter.keepOutOfRangeSamples = true;
    minSide = passMinSide(work);
    int const levels = pyramid_depth(settings.pyramidLevels);
    if (levels <= 0)
        return true;
    // The model is loaded afresh so that the conversion to log starts from the camera's own data.
    loadNoiseModel(camera, runIso);
    // The variances of RLSE codes of the camera's channels.
    if (!dmz.cameraNoiseModel.convertToLog(kOnes, cameraMatrix))
        return false;
    for (int pass = 1; pass <= dmzFilter.passCount; ++pass)
    {
        if (!deviceMode)
        {
            // The swap makes this buffer the next input, so it needs the colour space and white of
            // the codes it is about to receive.
            spare->organization.SetColorSpace(ColorManager::kRLSELcc);
            spare->maxValue = work->maxValue;
        }
        if (!setPassImages(work, spare) || !dmzFilter.setLevelCount(settings.pyramidLevels))
            return false;
        if (!dmzFilter.initialize() || !dmzFilter.decompose() || !dmzFilter.reconstruct())
            return false;
        if (pass >= dmzFilter.lumaPassCount)
            dmz.setLumaStrength(0.0f);
        // Switches chroma off after its last pass: with chromaPassCount 2 the strength survives
        // pass 1 and is cleared after pass 2.
        if (pass >= dmzFilter.chromaPassCount)
            dmz.setChromaStrength(0.0f);
        swapPassImages(work, spare);
    }
    return true;
}

bool CameraDenoise::hasPassImages(BFImageBufferPtr const& work, BFImageBufferPtr const& spare) const
{
    return deviceMode ? (gpuInImg && gpuOutImg && device) : (work && spare);
}

// Dereferences the image unchecked, so hasPassImages must have succeeded first.
int CameraDenoise::passMinSide(BFImageBufferPtr const& image) const
{
    IntRect const area = deviceMode ? gpuInImg->area() : image->area;
    return std::min(area.Width(), area.Height());
}

bool CameraDenoise::setPassImages(BFImageBufferPtr const& work, BFImageBufferPtr const& spare)
{
    if (!deviceMode)
        return dmzFilter.setImages(work, spare, IntRect());
    // The levels take the input's white: the codes' own for LCC.
    gpuOutImg->setMaxChannelValue(gpuInImg->descriptor().maxChannelValue);
    return dmzFilter.setGPUImages(device, gpuInImg, gpuOutImg, nullptr);
}

// Exchanges pointers only; no pixels are copied.
void CameraDenoise::swapPassImages(BFImageBufferPtr& work, BFImageBufferPtr& spare)
{
    if (deviceMode)
        std::swap(gpuInImg, gpuOutImg);
    else
        std::swap(work, spare);
}
