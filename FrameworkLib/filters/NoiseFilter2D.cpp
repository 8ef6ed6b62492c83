/*
 * Runs a noise filter in a fixed order and supplies the parts its subclasses share. The model step
 * refreshes the colour constants and the range-weight table, then run picks the device or the
 * processor pass. The same class shapes the window, turns the channel mode into a channel range
 * with a blend amount, and can record what the filter removed as a residual image.
 */
#include "NoiseFilter2D.h"

#include "ColorSpaceConversion.h"

#include <cmath>
#include <cstring>

bool NoiseFilter2D::filter()
{
    // A failed model step skips the run, so neither pass starts with an old table.
    return prepareNoiseModel() && run();
}

bool NoiseFilter2D::prepareNoiseModel()
{
    cvPerStop = ColorSpaceConversion::RLSE_codes_per_stop;
    std::memcpy(rgbToLcc, ColorSpaceConversion::mat_RGB_to_LCC, sizeof rgbToLcc);
    std::memcpy(lccToRgb, ColorSpaceConversion::mat_LCC_to_RGB, sizeof lccToRgb);
    return buildRangeWeights();
}

bool NoiseFilter2D::buildRangeWeights()
{
    // At least two entries, or the division by n - 1 below would be by zero.
    int const n = requestedTableSize < 3 ? 2 : requestedTableSize;
    rangeLimit = 0.5f * cutoffSigma * cutoffSigma;
    rangeTable.resize(size_t(n));
    // With cutoffSigma 6 the limit is 18, so the entries fall from exp(0) = 1 to exp(-18) whatever
    // the table size; a larger table only makes the steps finer.
    float const step = -rangeLimit / float(n - 1);
    for (int i = 0; i < n; ++i)
        rangeTable[size_t(i)] = std::exp(float(i) * step);
    return true;
}

bool NoiseFilter2D::run()
{
    if (computeMode == 2)
    {
        if (filterOnDevice())
            return true;
        // Set only on this path and not cleared here, so it stays 1 after a later device pass
        // succeeds.
        deviceFallback = 1;
    }
    return filterOnCPU();
}

bool NoiseFilter2D::setKernelShape(int width, int height, bool circular)
{
    isCircular = circular;
    if (circular)
    {
        // The mean side, made even, is the disc's diameter: 7 x 7 gives 7, then 6, radius 3;
        // anything below 4 gives 3, then 2, radius 1.
        int half = (width + height) / 2;
        if (half < 4)
            half = 3;
        half &= ~1;
        return setCircularKernel(float(half) * 0.5f, false);
    }
    // Even sides grow by one so that the window has a centre sample: 4 becomes 5, 7 stays 7.
    int const w = width < 4 ? 3 : (width | 1);
    int const h = height < 4 ? 3 : (height | 1);
    return setKernelFromArray(std::vector<float>(size_t(w) * size_t(h), 1.0f), h, w, false);
}

bool NoiseFilter2D::channelRange(BFImageBuffer const& input, int& first, int& end, float& blend) const
{
    int const colours = input.organization.colorChannels;
    switch (channelMode)
    {
    case 0:
        first = 0;
        end = colours;
        blend = strength;
        return true;
    case 1:
        first = 0;
        end = colours;
        blend = secondaryStrength;
        return true;
    case 2:
        if (colours != 3)
            return false;
        first = 1;
        end = 3;
        blend = secondaryStrength;
        return true;
    default:
        return false;
    }
}

bool NoiseFilter2D::make_noise_residual()
{
    if (!inImg || !outImg)
        return false;
    BFImageBuffer const& input = *inImg;
    BFImageBuffer const& output = *outImg;
    if ((input.bytesPerSample != 2 && input.bytesPerSample != 4) || output.bytesPerSample != 4)
        return false;
    IntRect const area = output.area.Expanded(kernelColumns / 2).Intersection(input.area);
    noiseResidual = std::make_shared<BFImageBuffer>(output.organization, area, output.bytesPerSample, false);
    int first = 0;
    int end = 0;
    float amount = 0.0f;
    // Only the channel bounds matter here; the blend amount is ignored. The residual has the
    // output's channels, so a range reaching past them is refused.
    if (!channelRange(input, first, end, amount) || end > output.organization.colorChannels)
        return false;
    IntRect const processing = processingArea.Intersection(output.area);
    BFImageBuffer const& residual = *noiseResidual;
    bool const shortInput = input.bytesPerSample == 2;
    int const threads = threadsForArea(output.area, 2, 25000);
#pragma omp parallel for schedule(static) num_threads(threads)
    for (int y = processing.top; y < processing.bottom; ++y)
    {
        for (int x = processing.left; x < processing.right; ++x)
        {
            for (int c = first; c < end; ++c)
            {
                // 16-bit samples become float before the subtraction, so a negative difference is
                // kept.
                float const in = shortInput ? float(*TypedSample<uint16_t>(input, x, y, c))
                                            : *TypedSample<float>(input, x, y, c);
                *TypedSample<float>(residual, x, y, c) = in - *TypedSample<float>(output, x, y, c);
            }
        }
    }
    return true;
}
