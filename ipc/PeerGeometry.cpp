/*
 * Checks sizes and areas received from a peer before memory is sized from them. validImage and
 * validTile both rest on imageBytes, which rests on validArea, so a limit changed there applies to
 * all of them.
 */
#include "PeerGeometry.h"

#include "PluginMessages.h"

bool PeerGeometry::validBytesPerChannel(int bytesPerChannel)
{
    return bytesPerChannel == 1 || bytesPerChannel == 2 || bytesPerChannel == 4;
}

bool PeerGeometry::validArea(const WireRect& area)
{
    auto inRange = [](int32_t v) { return v >= -MaxCoordinate && v <= MaxCoordinate; };
    if (!inRange(area.left) || !inRange(area.right) || !inRange(area.top) || !inRange(area.bottom))
        return false;
    return area.width() >= 0 && area.height() >= 0 && area.width() <= MaxExtent && area.height() <= MaxExtent;
}

int64_t PeerGeometry::imageBytes(const WireRect& area, int totalChannels, int bytesPerChannel)
{
    if (!validArea(area) || totalChannels < 1 || totalChannels > MaxChannels || !validBytesPerChannel(bytesPerChannel))
        return -1;
    // Each factor is bounded, so the product fits easily in 64 bits.
    const int64_t bytes = area.width() * area.height() * totalChannels * bytesPerChannel;
    // An area within its limits can still be too big: 300000 x 300000 at one byte is 90000000000,
    // above 2^36 (68719476736), and gives -1.
    return bytes <= MaxImageBytes ? bytes : -1;
}

bool PeerGeometry::validImage(const msgSendOneImage& image, std::string& why)
{
    // Any non-zero hasAlpha counts as one channel here; values above 1 are refused by the flag
    // test below.
    const int totalChannels = image.colorChannels + (image.hasAlpha ? 1 : 0);
    if (!validBytesPerChannel(image.bytesPerChannel))
        why = "bytes per channel";
    else if (image.colorChannels < 1 || totalChannels > MaxChannels)
        why = "channel count";
    else if (image.hasMask > 1 || image.hasSelection > 1 || image.hasAlpha > 1)
        why = "flag";
    else if (imageBytes(image.layerArea, totalChannels, image.bytesPerChannel) < 0)
        why = "layer area";
    else if (!validArea(image.documentArea))
        why = "document area";
    else if (!validArea(image.selectionBounds))
        why = "selection bounds";
    else
        return true;
    return false;
}

bool PeerGeometry::validTile(const WireRect& tile, int32_t rowBytes, int32_t totalChannels, int32_t bytesPerChannel,
                             int64_t bufferSize)
{
    // validArea lets an empty area through, so a tile needs its own test for that.
    if (tile.isEmpty() || imageBytes(tile, totalChannels, bytesPerChannel) < 0 || rowBytes <= 0)
        return false;
    // For a 100 x 50 tile with 4 channels of 2 bytes a row needs 800 bytes; a rowBytes of 1024
    // then needs a buffer of 51200.
    const int64_t minRow = tile.width() * totalChannels * bytesPerChannel;
    return rowBytes >= minRow && int64_t(rowBytes) * tile.height() <= bufferSize;
}
