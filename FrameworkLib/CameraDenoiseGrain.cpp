/*
 * Adds fine grain to an image by making a uniform noise field, blurring a copy and adding the
 * difference, which leaves mainly high frequencies. add_blue_noise() decides whether grain is
 * wanted and visible at the current scale, then hands over to the CPU routine. The noise and its
 * blur live in separate single-channel float planes, so the image is not written until both are
 * ready.
 */
#include "CameraDenoise.h"

#include "GaussianFilterSep.h"
#include "MinimalStandardRandom.h"

#include <algorithm>

namespace {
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
    if (!(settings.fineGrainStrength > 0.0f))
        return true;
    // Scaling down shrinks the grain, while a scale factor below 1 does not enlarge it. Radius 3
    // at factor 2 gives 1.5; at factor 4 it gives 0.75, which is under the default minimum of 1,
    // so the step is skipped and still counts as success.
    scaledBlueNoiseSigma = settings.fineGrainRadius / std::max(scaleFactor, 1.0f);
    if (!(scaledBlueNoiseSigma >= blueNoiseMinSigma))
        return true;
    if (deviceMode)
        return refuseDeviceStep("the fine grain");
    return Add_Blue_Noise_Cpu(image, settings.codeValuesPerStop, settings.fineGrainStrength, scaledBlueNoiseSigma);
}

BFImageBufferPtr CameraDenoise::make_noise_field(IntRect const& area, float multiplier, float intensitySigma)
{
    BFImageBufferPtr field = grainPlane(area);
    MinimalStandardRandom random;
    // The fixed seed makes the grain repeatable for an area of the same size. Values are drawn row
    // by row from one generator, so running this loop in parallel would change the pattern.
    random.Seed(kGrainSeed);
    // Multiplier 100 and intensity 0.5 give an amplitude of 150, thus values within 75 of the
    // offset.
    float const amplitude = multiplier * intensitySigma * 3.0f;
    float const offset = ColorSpaceConversion::RLSE_code_016;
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
    BFImageBufferPtr noise = make_noise_field(area, multiplier, intensitySigma);
    BFImageBufferPtr smooth = grainPlane(area);
    GaussianFilterSep blur;
    // The kernel size follows the sigma: 1.5 gives int(7.5) = 7. A failure here returns before the
    // image has been changed.
    if (!blur.setKernelSize(int(5.0f * spatialSigma), spatialSigma) || !blur.setImages(*noise, *smooth, area)
        || !blur.filter())
        return false;
    // A constant shift scaled with the grain: amplitude 150 and the default slopeBias of -0.18
    // give -27.
    float const bias = multiplier * intensitySigma * 3.0f * slopeBias;
    float const top = float(image.maxValue);
    int const channels = image.organization.colorChannels;
    int const threads = threadsForArea(area, 2, 25000);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            float const d = *TypedSample<float>(*noise, x, y, 0) - *TypedSample<float>(*smooth, x, y, 0);
            // Every channel gets the same d, so the grain shifts them together; the sum is then
            // held between 0 and maxValue.
            for (int c = 0; c < channels; ++c) {
                float* sample = TypedSample<float>(image, x, y, c);
                *sample = std::min(top, std::max(0.0f, (bias + *sample) + d));
            }
        }
    }
    return true;
}
