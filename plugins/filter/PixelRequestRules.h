#pragma once

#include "WireRect.h"

#include <cstdint>
#include <string>

namespace hostplugin {

// What the application may ask of the host's pixels, checked before any byte
// moves: a tile inside the area the host offers (or, where only the overlap
// is served, any tile), the host's bytes per
// channel (or 1 where the host has 2 and the request converts), a channel
// count the host can fill, rows at least as long as the tile's pixels and all
// rows inside the shared buffer, whose name is a plain token.
struct PixelRequest
{
    WireRect tile;
    int32_t rowBytes = 0;
    int32_t bytesPerChannel = 0;
    int32_t channels = 0;
    std::string bufferName;
};

struct PixelOffer
{
    WireRect area;           // the layer area (scaled by the input rate)
    int32_t bytesPerChannel = 0;
    int32_t channels = 0;    // every plane of the layer
    int32_t colourChannels = 0; // without the transparency
    bool mayConvertTo8Bit = false;
    bool overlapServed = false; // a tile may reach past the area: only their overlap is served
};

class PixelRequestRules
{
public:
    static constexpr std::size_t MaxBufferName = 31;

    // Empty when the request may be served from (or into) a buffer of
    // bufferSize bytes (not checked while it is -1, before the buffer is
    // opened); otherwise the first reason it may not.
    static std::string check(const PixelRequest& request, const PixelOffer& offer, int64_t bufferSize);
};

} // namespace hostplugin
