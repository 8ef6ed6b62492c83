#pragma once

#include "WireRect.h"

#include <cstdint>
#include <string>

struct msgSendOneImage;

// Bounds on the geometry a peer reports, checked before anything is sized or
// copied from it. All products are computed in 64 bits.
class PeerGeometry
{
public:
    static constexpr int64_t MaxExtent = 300000;          // pixels per side
    static constexpr int32_t MaxCoordinate = 1 << 30;     // |left|, |top| ...
    static constexpr int MaxChannels = 5;
    static constexpr int64_t MaxImageBytes = int64_t(1) << 36;

    // 1, 2 or 4.
    static bool validBytesPerChannel(int bytesPerChannel);
    // Coordinates within +-MaxCoordinate, extents 0 .. MaxExtent (an empty
    // area is allowed, an inverted one is not).
    static bool validArea(const WireRect& area);
    // Bytes of an image of the area, or -1 when any factor is out of bounds
    // or the total exceeds MaxImageBytes.
    static int64_t imageBytes(const WireRect& area, int totalChannels, int bytesPerChannel);

    // An image description as the plug-in sends it: bytes per channel, 1 ..
    // MaxChannels channels (colour plus alpha), valid areas. why names the
    // first offending field.
    static bool validImage(const msgSendOneImage& image, std::string& why);

    // A tile request: a non-empty valid tile, rows of at least
    // width x channels x bytes, and rowBytes x height within bufferSize.
    static bool validTile(const WireRect& tile, int32_t rowBytes, int32_t totalChannels, int32_t bytesPerChannel,
                          int64_t bufferSize);
};
