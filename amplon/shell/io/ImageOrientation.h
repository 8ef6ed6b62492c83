#pragma once

#include <memory>

#include "BFImageBuffer.h"

namespace amplon {

// Turns decoded pixels upright for the orientations that are pure rotations.
class ImageOrientation
{
public:
    // True for 3 (180 degrees), 6 (90 clockwise) and 8 (90 counter-clockwise);
    // the mirrored orientations are carried, not applied.
    static bool IsAppliedRotation(int orientation);
    // A new upright buffer for a rotation; image itself for anything else.
    static std::shared_ptr<BFImageBuffer> Apply(std::shared_ptr<BFImageBuffer> const& image, int orientation);
};

} // namespace amplon
