/*
 * Builds a table of range weights, then runs the filter on the device or the processor as
 * computeMode decides. Derived classes supply both passes. The table is rebuilt on every filter
 * call, so a changed cutoffSigma or requestedTableSize takes effect at the next one.
 */
#include "NoiseFilter2D.h"

#include <cmath>

bool NoiseFilter2D::filter()
{
    return prepareNoiseModel() && run();
}

bool NoiseFilter2D::prepareNoiseModel()
{
    // At least two entries keep n - 1 from being zero in the step below. With cutoffSigma 6 the
    // limit is 18, so the weights fall from 1 to exp(-18).
    int const n = requestedTableSize < 3 ? 2 : requestedTableSize;
    rangeLimit = 0.5f * cutoffSigma * cutoffSigma;
    rangeTable.resize(size_t(n));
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
        deviceFallback = 1;
    }
    return filterOnCPU();
}

bool NoiseFilter2D::setKernelShape(int width, int height, bool circular)
{
    isCircular = circular;
    if (circular)
    {
        int half = (width + height) / 2;
        if (half < 4)
            half = 3;
        // Clears the low bit to make the diameter even: 5 by 5 gives 4 and radius 2, while an
        // average below 4 becomes 3, then 2, and radius 1.
        half &= ~1;
        return setCircularKernel(float(half) * 0.5f, false);
    }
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
        // The end is exclusive, so 1 to 3 selects channels 1 and 2.
        first = 1;
        end = 3;
        blend = secondaryStrength;
        return true;
    default:
        return false;
    }
}
