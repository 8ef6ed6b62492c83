#pragma once

#include <vector>

#include "IntRect.h"

namespace amplon {

// A rectangle in side x side blocks as the plug-in host reads them: rows of
// blocks from the bottom edge upwards, each left to right; the top row and
// the right column are cut at the rectangle's edges.
class BottomUpBlocks
{
public:
    static std::vector<IntRect> Of(IntRect const& area, int side);
};

} // namespace amplon
