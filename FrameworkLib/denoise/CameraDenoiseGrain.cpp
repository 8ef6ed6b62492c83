/*
 * Adds fine grain to a picture as high-passed noise: a field of seeded random samples is blurred
 * with a Gaussian, and the difference between the two is added to the colour samples. grainApplies
 * decides whether grain is wanted and leaves the blur width in scaledBlueNoiseSigma, so it has to
 * run before either add method is given that member. Both the processor and the device path take
 * the field and its blur from grainField and differ in where they subtract and add.
 */
#include "CameraDenoise.h"

#include "GPDevice.h"
#include "GaussianFilterSep.h"
#include "Xfer_AddBlueNoise.h"
#include "Xfer_BlueNoiseHighPass.h"
#include "MinimalStandardRandom.h"

#include <algorithm>

namespace {
// A fixed seed starts the random sequence at the same point for each field, so repeated runs over
// the same area give the same grain.
constexpr int kGrainSeed = 117;

BFImageBufferPtr grainPlane(IntRect const& area)
{
    auto plane = std::make_shared<BFImageBuffer>(PixelOrganization::SingleChannel(), area, 4, false);
    plane->maxValue = ColorSpaceConversion::RLSE_code_max;
    return plane;
}
} // namespace

bool CameraDenoise::add_blue_noise(BFImageBuffer& image, NoiseReductionSettings const& settings)
{
    // Having no grain to add counts as success, so the caller carries on with the picture as it
    // is.
    if (!grainApplies(settings))
        return true;
    if (deviceMode)
        return Add_Blue_Noise_Gpu(settings.codeValuesPerStop, settings.fineGrainStrength, scaledBlueNoiseSigma);
    return Add_Blue_Noise_Cpu(image, settings.codeValuesPerStop, settings.fineGrainStrength, scaledBlueNoiseSigma);
}

bool CameraDenoise::grainApplies(NoiseReductionSettings const& settings)
{
    // Written as a negated test so that a NaN strength is turned away too.
    if (!(settings.fineGrainStrength > 0.0f))
        return false;
    // The radius is meant for the full-size picture, so it shrinks with a reduced raster: radius
    // 1.0 at scale factor 2.0 gives sigma 0.5. The lower bound of 1 keeps the division from
    // widening it.
    scaledBlueNoiseSigma = settings.fineGrainRadius / std::max(scaleFactor, 1.0f);
    return scaledBlueNoiseSigma >= blueNoiseMinSigma;
}

bool CameraDenoise::grainField(IntRect const& area, float multiplier, float intensitySigma, float spatialSigma,
                               BFImageBufferPtr& noise, BFImageBufferPtr& smooth)
{
    noise = make_noise_field(area, multiplier, intensitySigma);
    smooth = grainPlane(area);
    GaussianFilterSep blur;
    // The kernel size is five sigmas cut to a whole number, so sigma 1.5 gives 7. The chain stops
    // at the first step that fails.
    return blur.setKernelSize(int(5.0f * spatialSigma), spatialSigma) && blur.setImages(*noise, *smooth, area) &&
           blur.filter();
}

bool CameraDenoise::Add_Blue_Noise_Gpu(float multiplier, float intensitySigma, float spatialSigma)
{
    if (!gpuInImg || !device)
        return false;
    // The field and its blur are made as on the processor, so both add the
    // same grain; the device takes the difference and adds it.
    BFImageBufferPtr noise, smooth;
    if (!grainField(gpuInImg->area(), multiplier, intensitySigma, spatialSigma, noise, smooth))
        return false;
    int const kind = device->defaultBufferKind();
    GPImagePtr const deviceNoise = device->uploadImage(noise, kind);
    GPImagePtr const deviceSmooth = device->uploadImage(smooth, kind);
    if (!deviceNoise || !deviceSmooth)
        return false;
    Xfer_BlueNoiseHighPass highPass;
    // The parameters go through a static accessor and not into highPass itself, so they have to be
    // in place before the launch.
    CDN_BlueNoise_struct& r = Xfer_BlueNoiseHighPass::record();
    r.slopeBias = slopeBias;
    r.multiplier = multiplier;
    r.intensitySigma = intensitySigma;
    r.spatialSigma = spatialSigma;
    r.offset = ColorSpaceConversion::RLSE_code_016;
    r.cvPerStop = ColorSpaceConversion::RLSE_codes_per_stop;
    if (!highPass.launch({QVariant::fromValue(deviceNoise), QVariant::fromValue(deviceSmooth)}, deviceSmooth->area(),
                         device))
        return false;
    // This launch has to follow the high pass, because it adds what that one left in deviceNoise.
    Xfer_AddBlueNoise add;
    Xfer_AddBlueNoise::record() = CDN_Blank_struct{0.0f, 0.0f};
    return add.launch({QVariant::fromValue(gpuInImg), QVariant::fromValue(deviceNoise)}, deviceNoise->area(), device);
}

BFImageBufferPtr CameraDenoise::make_noise_field(IntRect const& area, float multiplier, float intensitySigma)
{
    BFImageBufferPtr field = grainPlane(area);
    MinimalStandardRandom random;
    random.Seed(kGrainSeed);
    float const amplitude = multiplier * intensitySigma * 3.0f;
    float const offset = ColorSpaceConversion::RLSE_code_016;
    // Each sample takes the next number of one sequence, so the row-by-row order fixes the pattern
    // and the loop cannot simply be split among threads. With an amplitude of 150 the samples lie
    // within 75 codes of the offset.
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            *TypedSample<float>(*field, x, y, 0) = (random.NextFloat() - 0.5f) * amplitude + offset;
    return field;
}

bool CameraDenoise::Add_Blue_Noise_Cpu(BFImageBuffer& image, float multiplier, float intensitySigma,
                                       float spatialSigma)
{
    if (image.bytesPerSample != 4 || image.organization.IsPlanar())
        return false;
    IntRect const area = image.area;
    BFImageBufferPtr noise, smooth;
    if (!grainField(area, multiplier, intensitySigma, spatialSigma, noise, smooth))
        return false;
    float const bias = multiplier * intensitySigma * 3.0f * slopeBias;
    float const top = float(image.maxValue);
    int const channels = image.organization.colorChannels;
    int const threads = threadsForArea(area, 2, 25000);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            // Taken once per pixel and added to each channel alike, so the grain shifts the
            // channels together.
            float const d = *TypedSample<float>(*noise, x, y, 0) - *TypedSample<float>(*smooth, x, y, 0);
            for (int c = 0; c < channels; ++c) {
                // The limits apply after bias and grain are both in: bias 2, sample 1 and
                // difference -5 give -2, which is stored as 0.
                float* sample = TypedSample<float>(image, x, y, c);
                *sample = std::min(top, std::max(0.0f, (bias + *sample) + d));
            }
        }
    }
    return true;
}
