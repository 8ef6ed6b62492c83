/*
 * Converts 16-bit buffers to 8 bits sample by sample; Of allocates the result and lets Into fill
 * it.
 */
#include "EightBitCopy.h"

#include "FileSamples.h"

namespace amplon {

void EightBitCopy::Into(BFImageBuffer& destination, BFImageBuffer const& source)
{
    IntRect const area = destination.area.Intersection(source.area);
    if (area.IsEmpty())
        return;
    // Samples per pixel by stride, so the two buffers may differ in channels: with 3 in and 4 out,
    // shared is 3 and the fourth byte of a pixel is left as it was.
    int const channels = int(source.pixelStride / source.bytesPerSample);
    int const outChannels = int(destination.pixelStride / destination.bytesPerSample);
    int const shared = std::min(channels, outChannels);
    for (int y = area.top; y < area.bottom; ++y)
    {
        // The samples are read as uint16_t without a look at bytesPerSample, so the source must be
        // a 16-bit buffer.
        auto const* in = static_cast<uint16_t const*>(source(Vector2<int>(area.left, y), 0));
        auto* out = static_cast<uint8_t*>(destination(Vector2<int>(area.left, y), 0));
        for (int x = 0; x < area.Width(); ++x)
            for (int c = 0; c < shared; ++c)
                out[x * outChannels + c] = ByteFromWorking(in[x * channels + c]);
    }
}

std::shared_ptr<BFImageBuffer> EightBitCopy::Of(BFImageBuffer const& source)
{
    auto out = std::make_shared<BFImageBuffer>(source.organization, source.area, 1);
    Into(*out, source);
    return out;
}

} // namespace amplon
