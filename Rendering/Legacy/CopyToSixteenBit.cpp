/*
 * Rescales 8- or 16-bit samples to the destination's maximum over the area that both buffers
 * share. The public function checks formats and maxima first, since Convert works on raw pointers
 * and divides by the source maximum without checks of its own.
 */
#include "CopyToSixteenBit.h"

#include "BFImageBuffer.h"

#include <cstdint>
#include <stdexcept>

namespace {

template <typename S>
void Convert(BFImageBuffer const& source, BFImageBuffer& destination, IntRect const& r)
{
    int64_t const dmax = destination.maxValue;
    int64_t const smax = source.maxValue;
    int const samples = destination.organization.totalChannels;
    for (int y = r.top; y < r.bottom; ++y)
    {
        // Each buffer is offset from its own corner, since the two areas may start at different
        // places.
        auto const* from = static_cast<S const*>(source.Values(0)) + int64_t(y - source.area.top) * source.rowStep +
                           int64_t(r.left - source.area.left) * source.pixelStep;
        auto* to = static_cast<unsigned short*>(destination.Values(0)) +
                   int64_t(y - destination.area.top) * destination.rowStep +
                   int64_t(r.left - destination.area.left) * destination.pixelStep;
        for (int x = r.left; x < r.right; ++x)
        {
            for (int c = 0; c < samples; ++c)
            {
                // With maxima of 255 and 32768, a sample of 128 gives 4194304 / 255 = 16448. The
                // product is taken in 64 bits because 65535 * 65535 does not fit in an int.
                int64_t const v = dmax * int64_t(from[int64_t(c) * source.channelStep]) / smax;
                to[int64_t(c) * destination.channelStep] = static_cast<unsigned short>(v);
            }
            from += source.pixelStep;
            to += destination.pixelStep;
        }
    }
}

}  // namespace

void CopyToSixteenBit(BFImageBuffer const& source, BFImageBuffer& destination)
{
    if (destination.bytesPerSample != 2)
        throw std::invalid_argument("CopyToSixteenBit: the destination is not 16-bit");
    if (source.organization.totalChannels != destination.organization.totalChannels)
        throw std::invalid_argument("CopyToSixteenBit: source and destination differ in samples per pixel");
    // Returns before the maxima are looked at, leaving the destination untouched.
    if (source.bytesPerSample != 1 && source.bytesPerSample != 2)
        return;
    if (source.maxValue <= 0)
        throw std::invalid_argument("CopyToSixteenBit: source maximum is not positive");
    // Within this range, a sample no larger than the source maximum gives a result that fits in 16
    // bits.
    if (destination.maxValue < 0 || destination.maxValue > 65535)
        throw std::invalid_argument("CopyToSixteenBit: destination maximum out of range");
    IntRect const r = source.area.Intersection(destination.area);
    if (r.IsEmpty())
        return;
    if (source.bytesPerSample == 1)
        Convert<unsigned char>(source, destination, r);
    else
        Convert<unsigned short>(source, destination, r);
}
