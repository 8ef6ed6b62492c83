/*
 * Converts float samples to 8-bit or 16-bit integers. packFloatImage checks the formats, finds the
 * shared area and channels and derives one gamma exponent; pack then does the same work for either
 * sample type.
 */
#include "PackFloatImage.h"

#include "BFImageBuffer.h"
#include "EstimateGamma.h"

#include <algorithm>
#include <cmath>

namespace {
template <typename T>
void pack(const BFImageBuffer& source, BFImageBuffer& destination, const IntRect& area, int channels,
          double exponent)
{
    bool const changeGamma = exponent != 1.0;
    float const power = static_cast<float>(exponent);
    // A positive maximum set on the destination wins over the default for the sample size.
    double const maxValue = destination.maxValue > 0 ? destination.maxValue : GetDefaultMaxChannelValue(sizeof(T));
    int const colorStart = destination.organization.ColorStart();
    int const colorEnd = colorStart + destination.organization.colorChannels;
    for (int y = area.top; y < area.bottom; ++y)
    {
        for (int x = area.left; x < area.right; ++x)
        {
            float const* in = TypedSample<float>(source, x, y, 0);
            T* out = TypedSample<T>(destination, x, y, 0);
            for (int c = 0; c < channels; ++c)
            {
                float v = in[c * source.channelStep];
                // NaN becomes 0 as well.
                v = v > 0.0f ? std::min(v, 1.0f) : 0.0f;
                // Only the destination's colour channels get the power; alpha is just scaled. With
                // exponent 0.5 and maximum 255, 0.25 becomes 0.5 and is stored as 128. Clamping
                // first keeps negative bases out of pow.
                if (changeGamma && c >= colorStart && c < colorEnd)
                    v = std::pow(v, power);
                out[c * destination.channelStep] = static_cast<T>(std::floor(double(v) * maxValue + 0.5));
            }
        }
    }
}
}  // namespace

bool packFloatImage(const BFImageBuffer& source, BFImageBuffer& destination)
{
    if (source.bytesPerSample != 4 || (destination.bytesPerSample != 1 && destination.bytesPerSample != 2))
        return false;
    IntRect const area = source.area.Intersection(destination.area);
    int const channels = std::min(source.organization.totalChannels, destination.organization.totalChannels);
    // No overlap counts as success, so false means only an unsupported sample size.
    if (area.IsEmpty() || channels <= 0)
        return true;
    double const from = estimateGamma(source.organization);
    double const to = estimateGamma(destination.organization);
    // Nearly equal gammas, or a destination gamma that is not positive, give exactly 1.0, which
    // pack compares against to skip the costly pow.
    double const exponent = std::fabs(from - to) >= 1e-6 && to > 0.0 ? from / to : 1.0;
    if (destination.bytesPerSample == 1)
        pack<unsigned char>(source, destination, area, channels, exponent);
    else
        pack<unsigned short>(source, destination, area, channels, exponent);
    return true;
}
