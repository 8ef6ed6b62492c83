#include "CameraDenoise.h"

#include "ColorManager.h"
#include "FourCharCode.h"
#include "ImageMediaItem.h"
#include "MediaParams.h"
#include "PatchSimilarityBlend.h"
#include "ElectronicNoiseModel.h"

#include <QDebug>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

bool CameraDenoise::leavesAlone(ImageMediaItem const& item, MediaParams const& parameters, BFImageBuffer const& image)
{
    if (image.userFlag)
        return true;
    NoiseReductionParameters decision;
    decision.load(item, parameters);
    return decision.state() == NoiseReductionParameters::Manual;
}

bool CameraDenoise::denoise_image(ImageMediaItem const& item, MediaParams const& parameters, int,
                                  IntRect const& rasterArea, IntRect const& outputArea, BFImageBufferPtr const& image,
                                  int threads, bool useGpu)
{
    if (image && image->userFlag)
        return true;
    NoiseReductionParameters decision;
    decision.load(item, parameters);
    if (decision.state() == NoiseReductionParameters::Manual)
        return true;
    if (decision.cameraRecord().xPixels == 0 || decision.cameraRecord().yPixels == 0)
    {
        // A forced profile mode whose profile is missing: never skipped
        // silently.
        qWarning().noquote() << "Camera denoise: the noise profile"
                             << (decision.value(fourCharCode("CFnp")).toString().isEmpty()
                                     ? QStringLiteral("of the camera")
                                     : decision.value(fourCharCode("CFnp")).toString())
                             << "is not found; the image is not denoised";
        return false;
    }
    if (!prepare_run(item, parameters, 0, rasterArea))
        return true;
    minSide = std::min(outputArea.Width(), outputArea.Height());
    if (outputArea.IsEmpty() || minSide <= 0)
        return false;
    NoiseReductionSettings const settings = decision.settings();
    if (pyramid_depth(settings.pyramidLevels) <= 0)
        return true;
    select_stages(1, 0, 2, settings);
    if (!doLuma && !doChroma && !doSmoothing && !doHotPixels && !doFineGrain)
        return true;
    inRlse = false;
    inputWas16Bit = false;
    savedDeviceImage = gpuInImg;
    deviceMode = useGpu;
    // The offsets come from this run's noise model only (a retry on the same
    // object gives the same picture).
    Ro = Go = Bo = 0;
    if (!image || image->organization.colorSpace != ColorManager::kCameraNative)
        return true;
    set_thread_count(threads);
    // The noisy input for the patch step, which runs after either path's
    // passes on the host raster they leave. Its averages of the input would
    // bring hot pixels back and take the added grain away, so it keeps out
    // of runs with either, and other rasters (not three 16-bit or float
    // channels) are denoised without it.
    bool const blendPatches = doLuma && !doHotPixels && !doFineGrain && PatchSimilarityBlend::fits(*image) &&
                              (!deviceMode || !gpuInImg || usesHostImages);
    if (doLuma && !doHotPixels && !doFineGrain && PatchSimilarityBlend::fits(*image) && !blendPatches)
    {
        // A run whose pixels stay on the device has no host raster for the
        // patch step: say once that such runs leave it out.
        static std::atomic_bool said{false};
        if (!said.exchange(true))
            qInfo().noquote() << "Camera denoise: the patch step runs on host rasters only; runs kept on the device leave it out";
    }
    std::unique_ptr<PatchSimilarityBlend> blend;
    if (blendPatches)
    {
        // The run's own model at the input's scale; each stage loads it
        // again before it uses it.
        maxChannelValue = image->maxValue;
        loadNoiseModel(noiseParameters.cameraRecord(), iso);
        ElectronicNoiseModel const& model = dmzFilter.dmz.cameraNoiseModel;
        blend = std::make_unique<PatchSimilarityBlend>(model.varianceAt(1) - model.varianceAt(0), model.varianceAt(0));
        if (!blend->keepInput(*image, threads))
            return false;
    }
    if (!prepare_float_image(image))
        return false;
    if ((doLuma || doChroma || doSmoothing) && !run_dmz_stages(workImage, spareImage, threads, settings))
        return false;
    if (doFineGrain || doHotPixels)
    {
        if (deviceMode)
        {
            if (!inRlse && !camera_to_rlse_gpu(float(Ro), float(Go), float(Bo)))
                return false;
            inRlse = true;
            if (doHotPixels && !hot_pixel_stage_gpu(settings))
                return false;
            if (doFineGrain && grainApplies(settings) &&
                !Add_Blue_Noise_Gpu(settings.codeValuesPerStop, settings.fineGrainStrength, scaledBlueNoiseSigma))
                return false;
        }
        else
        {
            if (inRlse)
                workImage->organization.SetColorSpace(ColorManager::kRLSE);
            else if (!camera_to_rlse(*workImage, float(Ro), float(Go), float(Bo)))
                return false;
            if (doHotPixels && !hot_pixel_stage(*workImage, settings))
                return false;
            if (doFineGrain && !add_blue_noise(*workImage, settings))
                return false;
        }
    }
    if (!finish_image(image))
        return false;
    return !blend || blend->apply(*image, image->maxValue, threads);
}

bool CameraDenoise::prepare_run(ImageMediaItem const& item, MediaParams const& parameters, int,
                                IntRect const& rasterArea)
{
    QVariant const enabled = parameters.value(fourCharCode("CFnr"));
    if (!enabled.isValid() || !enabled.canConvert<bool>() || !enabled.toBool())
        return false;
    if (!load_noise_parameters(item, parameters))
        return false;
    // 64-bit pixel counts: panoramas overflow 32 bits.
    int64_t const full = int64_t(std::max(item.pixelWidth(), 0)) * int64_t(std::max(item.pixelHeight(), 0));
    int64_t const raster = int64_t(std::max(rasterArea.Width(), 0)) * int64_t(std::max(rasterArea.Height(), 0));
    scaleFactor = 1.0f;
    if (full > 0 && raster > 0)
        scaleFactor = std::max(1.0f, float(std::sqrt(double(full) / double(raster))));
    return true;
}

bool CameraDenoise::load_noise_parameters(ImageMediaItem const& item, MediaParams const& parameters)
{
    noiseParameters.load(item, parameters);
    iso = float(item.metadata().iso);
    return noiseParameters.state() == NoiseReductionParameters::Profile && !noiseParameters.profileName().isEmpty()
        && iso > 0.0f;
}

float CameraDenoise::set_scale_factor(IntRect const& smaller, IntRect const& larger)
{
    double const small = double(int64_t(smaller.Width()) * int64_t(smaller.Height()));
    double const large = double(int64_t(larger.Width()) * int64_t(larger.Height()));
    scaleFactor = small > 0.0 ? std::max(1.0f, float(std::sqrt(large / small))) : 1.0f;
    return scaleFactor;
}

int CameraDenoise::pyramid_depth(int pyramidLevels) const
{
    double const extent = std::pow(2.0, double(pyramidLevels));
    float const quotient = float(extent) / std::max(scaleFactor, 1.0f);
    int levels = int(double(std::log(quotient)) / 0.6931471805599453);
    if (levels <= 0)
        return 0;
    if (int(float(minSide) / float(std::pow(2.0, double(levels)))) < minTopLevelSize)
        return 0;
    return levels;
}

bool CameraDenoise::prepare_float_image(BFImageBufferPtr const& image)
{
    if (deviceMode)
        return prepare_float_image_gpu(image);
    if (!image)
        return false;
    maxChannelValue = image->maxValue;
    auto make = [&] {
        auto b = std::make_shared<BFImageBuffer>(image->organization, image->area, 4, false);
        b->maxValue = maxChannelValue;
        return b;
    };
    workImage = make();
    // A float raster is taken as it is (copied), a 16-bit one converted.
    if (image->bytesPerSample == 4)
        workImage->CopyFrom(image->area, *image);
    else if (!convert_pixels(*image, *workImage, maxChannelValue))
    {
        workImage.reset();
        return false;
    }
    spareImage = make();
    return true;
}

bool CameraDenoise::finish_image(BFImageBufferPtr const& image)
{
    if (deviceMode)
        return finish_image_gpu(image);
    if (inRlse && !rlse_to_camera(*workImage))
        return false;
    if (!image)
        return false;
    if (image->bytesPerSample == 4)
        image->CopyFrom(image->area, *workImage);
    else if (!convert_pixels(*workImage, *image, maxChannelValue))
        return false;
    workImage.reset();
    spareImage.reset();
    return true;
}

bool CameraDenoise::hot_pixel_stage(BFImageBuffer& image, NoiseReductionSettings const& settings)
{
    prepareHotPixelRepair(settings);
    // A view over the working image: the repair writes into its samples.
    return dmzFilter.dmz.repair_hot_pixels_cpu(std::make_shared<BFImageBuffer>(image, image.area));
}

void CameraDenoise::prepareHotPixelRepair(NoiseReductionSettings const& settings)
{
    DirectionalMedianZone& dmz = dmzFilter.dmz;
    // The model's own fallbacks stand in for unusable camera data, so a
    // replaced value is no reason to stop.
    dmz.cameraNoiseModel.setCameraData(noiseParameters.cameraRecord());
    dmz.cameraNoiseModel.setIso(maxChannelValue, iso);
    dmz.hotPixelStrength = std::clamp(settings.hotPixelStrength, 0.0f, 1.0f);
    dmz.setThreadLimit(threadLimit());
}
