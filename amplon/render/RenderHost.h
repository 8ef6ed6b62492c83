#pragma once

#include "BFImageBuffer.h"
#include "BFResult.h"
#include "IntRect.h"
#include "Vector2.h"

namespace amplon {

// Where a render's pixels come from and go to when a host (the plug-in link)
// holds the image instead of the render job. The shell's host adapters
// implement it.
class RenderHost
{
public:
    virtual ~RenderHost() = default;

    // 1 or 2.
    virtual int bytesPerChannel() = 0;
    // Fills buffer's rectangle with the source read at the whole-image size.
    virtual BFResult readScaledInputPixels(BFImageBuffer& buffer, Vector2<int> const& wholeSize) = 0;
    // Takes one finished block. The render does not use the buffer after the
    // call, so the host may convert it in place.
    virtual BFResult writeOutputPixels(BFImageBuffer& rendered) = 0;
    virtual bool hasMask() = 0;
    virtual BFResult readMaskPixels(IntRect const& area, BFImageBuffer& buffer) = 0;
};

} // namespace amplon
