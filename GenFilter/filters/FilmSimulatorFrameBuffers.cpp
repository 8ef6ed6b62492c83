/*
 * Converts pixels between float stage buffers and frame buffers, holding no state between calls.
 * Writing is delegated to the shared packers packFloatImage and packPlanes, while reading is done
 * here in two passes: samples are first scaled to float, then the colour channels are raised to
 * the gamma exponent in place. The functions that return bool test formats before touching the
 * destination, and treat areas that do not overlap as success.
 */
#include "FilmSimulatorFrameBuffers.h"

#include "BFImageBuffer.h"
#include "EstimateGamma.h"
#include "PackFloatImage.h"
#include "PackPlanes.h"
#include "SingleChannelImage.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace FilmSimulatorUtils
{

namespace
{

// The exponent that takes values of gamma `from` to gamma `to`; 1 when the
// two agree within 1e-6.
float gammaChange(BFImageBuffer const& from, BFImageBuffer const& to)
{
    double const gs = estimateGamma(from.organization);
    double const gd = estimateGamma(to.organization);
    // The negated test also catches a NaN gamma, so the division below runs only with a positive
    // divisor.
    if (std::fabs(gs - gd) < 1e-6 || !(gd > 0.0))
        return 1.0f;
    // With gammas 2.2 and 1.1 the exponent is 2, which takes 0.5 to 0.25.
    return float(gs / gd);
}

// T has to match source.bytesPerSample; fromFrameBuffer picks it. Both buffers are stepped by
// their own channelStep, so their channels may be spaced differently.
template <typename T>
void readSamples(BFImageBuffer const& source, BFImageBuffer& destination, IntRect const& region, int channels)
{
    // A buffer that states no full scale gets the default for its sample size. With a full scale
    // of 255, a sample of 51 becomes 0.2.
    int const maxValue = source.maxValue > 0 ? source.maxValue : GetDefaultMaxChannelValue(source.bytesPerSample);
    float const scale = 1.0f / float(maxValue);
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x)
        {
            T const* in = TypedSample<T>(source, x, y, 0);
            float* out = TypedSample<float>(destination, x, y, 0);
            for (int c = 0; c < channels; ++c)
                out[c * destination.channelStep] = float(in[c * source.channelStep]) * scale;
        }
}

}  // namespace

bool toFrameBuffer(BFImageBuffer const& source, BFImageBuffer& destination)
{
    return packFloatImage(source, destination);
}

bool fromFrameBuffer(BFImageBuffer const& source, BFImageBuffer& destination)
{
    if (destination.bytesPerSample != 4)
        return false;
    IntRect const region = source.area.Intersection(destination.area);
    int const channels = std::min(source.organization.totalChannels, destination.organization.totalChannels);
    // Tested before the overlap, so an unsupported sample size returns false even when there would
    // be nothing to copy.
    if (source.bytesPerSample != 1 && source.bytesPerSample != 2 && source.bytesPerSample != 4)
        return false;
    if (region.IsEmpty() || channels < 1)
        return true;
    // Float samples are taken over without scaling or clamping, so values outside 0..1 pass
    // through.
    if (source.bytesPerSample == 4)
    {
        for (int y = region.top; y < region.bottom; ++y)
            for (int x = region.left; x < region.right; ++x)
            {
                float const* in = TypedSample<float>(source, x, y, 0);
                float* out = TypedSample<float>(destination, x, y, 0);
                for (int c = 0; c < channels; ++c)
                    out[c * destination.channelStep] = in[c * source.channelStep];
            }
    }
    else if (source.bytesPerSample == 2)
        readSamples<uint16_t>(source, destination, region, channels);
    else
        readSamples<uint8_t>(source, destination, region, channels);

    // Runs after the scaling because the exponent is meant for values where full scale is 1;
    // raising raw integer samples would change the white level.
    float const e = gammaChange(source, destination);
    if (e != 1.0f)
    {
        // The range follows the destination's layout and spans its colour channels, which leaves
        // alpha out of the power.
        int const c0 = destination.organization.ColorStart();
        int const c1 = std::min(c0 + destination.organization.colorChannels, destination.organization.totalChannels);
        for (int y = region.top; y < region.bottom; ++y)
            for (int x = region.left; x < region.right; ++x)
            {
                float* out = TypedSample<float>(destination, x, y, 0);
                for (int c = c0; c < c1; ++c)
                {
                    float& v = out[c * destination.channelStep];
                    v = std::pow(v, e);
                }
            }
    }
    return true;
}

bool planesToBuffer(std::vector<std::shared_ptr<SingleChannelImage<float>>> const& planes,
                    bool premultiplied,
                    BFImageBuffer& destination)
{
    // A planar destination is refused as well as one that is not RGB.
    PixelOrganization const& org = destination.organization;
    if (org.colorModel != ColorModelRGB || org.colorChannels != 3 || destination.IsPlanar())
        return false;
    int const b = destination.bytesPerSample;
    if (b != 1 && b != 2 && b != 4)
        return false;
    // As many planes as channels, all present; the region is where every
    // plane has samples.
    if (planes.size() < size_t(org.totalChannels))
        return false;
    IntRect region = destination.area;
    // Planes beyond the channel count are accepted and not inspected here.
    for (int c = 0; c < org.totalChannels; ++c)
    {
        if (!planes[size_t(c)] || planes[size_t(c)]->bytesPerSample != 4)
            return false;
        // The intersection serves only to detect that there is nothing to write; packPlanes is
        // given the planes and the destination, not this region.
        region = region.Intersection(planes[size_t(c)]->area);
    }
    if (region.IsEmpty())
        return true;
    // The blur stage's writer does the interleaving: one rule for both.
    packPlanes(planes, premultiplied && org.hasAlpha, destination);
    return true;
}

// Returns without writing or reporting when either buffer is not float, the source has no channel
// or the destination has fewer than three.
void expandGrayToColor(BFImageBuffer const& source, BFImageBuffer& destination)
{
    if (source.bytesPerSample != 4 || destination.bytesPerSample != 4)
        return;
    int const sourceChannels = source.organization.totalChannels;
    int const destinationChannels = destination.organization.totalChannels;
    if (sourceChannels < 1 || destinationChannels < 3)
        return;
    // When the source has no second channel, a destination's alpha keeps the value it had.
    bool const copyAlpha = destinationChannels >= 4 && sourceChannels >= 2;
    IntRect const region = source.area.Intersection(destination.area);
    for (int y = region.top; y < region.bottom; ++y)
        for (int x = region.left; x < region.right; ++x)
        {
            float const* in = TypedSample<float>(source, x, y, 0);
            float* out = TypedSample<float>(destination, x, y, 0);
            for (int c = 0; c < 3; ++c)
                out[c * destination.channelStep] = in[0];
            // Positions are fixed: grey at 0 and alpha at 1 in the source, colour at 0 to 2 and
            // alpha at 3 in the destination. ColorStart() is not consulted, so a layout with alpha
            // first does not fit.
            if (copyAlpha)
                out[3 * destination.channelStep] = in[source.channelStep];
        }
}

}  // namespace FilmSimulatorUtils
