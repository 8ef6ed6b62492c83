/*
 * Judges a tile request against what the host offers and returns the first reason for refusal, or
 * an empty string.
 */
#include "PixelRequestRules.h"

#include "IPCNameRules.h"

namespace hostplugin {

std::string PixelRequestRules::check(const PixelRequest& r, const PixelOffer& offer, int64_t bufferSize)
{
    if (r.bufferName.size() > MaxBufferName || !IPCNameRules::isValidObjectName(r.bufferName))
        return "the buffer name is not a plain name";
    const WireRect& t = r.tile;
    if (t.isEmpty())
        return "the tile is empty or inverted";
    // With overlapServed, a tile may reach beyond the layer.
    if (!offer.overlapServed && (t.left < offer.area.left || t.top < offer.area.top || t.right > offer.area.right ||
                                 t.bottom > offer.area.bottom))
        return "the tile lies outside the layer";
    // Only a request for one byte per channel may differ from the host's depth, and only when the
    // offer allows it.
    const bool converts = offer.mayConvertTo8Bit && r.bytesPerChannel == 1;
    if (r.bytesPerChannel != offer.bytesPerChannel && !converts)
        return "the bytes per channel are not the host's";
    if (r.channels != offer.channels && r.channels != offer.colourChannels)
        return "the channel count is not the host's";
    const int64_t pixelBytes = int64_t(r.channels) * r.bytesPerChannel;
    if (r.rowBytes <= 0 || int64_t(r.rowBytes) < t.width() * pixelBytes)
        return "the rows are shorter than the tile";
    // A negative bufferSize skips this test. Otherwise rows of 800 bytes over a tile 50 high need
    // 40000 bytes, the last row counted at its full stride.
    if (bufferSize >= 0 && int64_t(r.rowBytes) * t.height() > bufferSize)
        return "the rows run past the shared buffer";
    return {};
}

} // namespace hostplugin
