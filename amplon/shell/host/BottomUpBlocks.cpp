/*
 * Splits a rectangle into blocks from the bottom up, giving none for an empty area or a side of
 * zero or less.
 */
#include "BottomUpBlocks.h"

#include <algorithm>

namespace amplon {

std::vector<IntRect> BottomUpBlocks::Of(IntRect const& area, int side)
{
    std::vector<IntRect> blocks;
    if (side <= 0 || area.IsEmpty())
        return blocks;
    // Steps in 64 bits, so coordinates near the int limits cannot overflow; top 0, bottom 10, side
    // 4 gives rows 6-10, 2-6, 0-2.
    for (int64_t bottom = area.bottom; bottom > area.top; bottom -= side)
    {
        int const top = int(std::max<int64_t>(area.top, bottom - side));
        for (int64_t left = area.left; left < area.right; left += side)
            blocks.emplace_back(int(left), top, int(std::min<int64_t>(area.right, left + side)), int(bottom));
    }
    return blocks;
}

} // namespace amplon
