/*
 * Converts float samples to 16-bit ones over the area both images share, stepping through each
 * buffer with its own pixel and channel strides, so interleaved and differently laid out images
 * can be mixed.
 */
#include "CopyFloatToShortImage.h"

#include "BFImageBuffer.h"

#include <algorithm>
#include <cstdint>

namespace {

// Truncates instead of rounding: 0.5 gives 16384, and values just below 1.0 give 32767. Clamping
// first keeps the cast in range, infinities included.
inline uint16_t ToShort(float s)
{
    // NaN fails both comparisons and lands on 0.
    if (!(s > 0.0f))
        return 0;
    if (s >= 1.0f)
        return 32768;
    return static_cast<uint16_t>(s * 32768.0f);
}

} // namespace

void CopyFloatToShortImage(BFImageBuffer const& source, BFImageBuffer& destination)
{
    if (source.bytesPerSample != 4 || destination.bytesPerSample != 2 || !source.data || !destination.data)
        return;
    IntRect area = destination.area;
    area.Intersect(source.area);
    if (area.IsEmpty())
        return;
    int const n = std::min(source.organization.totalChannels, destination.organization.totalChannels);
    if (n < 1)
        return;

    for (int y = area.top; y < area.bottom; ++y)
    {
        float const* in = TypedSample<float>(source, area.left, y, 0);
        uint16_t* out = TypedSample<uint16_t>(destination, area.left, y, 0);
        for (int x = area.left; x < area.right; ++x)
        {
            for (int c = 0; c < n; ++c)
                out[c * destination.channelStep] = ToShort(in[c * source.channelStep]);
            in += source.pixelStep;
            out += destination.pixelStep;
        }
    }
}
