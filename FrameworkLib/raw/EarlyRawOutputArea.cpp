/*
 * Chooses the area a raw development produces and the mosaic area that goes with it. It starts
 * from the crop, replaces that with the enlarged area for a staggered sensor, and divides both
 * areas by the pattern's size when a small request on a rectangular sensor allows it.
 */
#include "EarlyRawOutputArea.h"

#include <cmath>

int EarlyRawOutputArea::patternKind(const std::vector<std::vector<int>>& cfaPattern)
{
    return cfaPattern.size() == 6 ? kXTransPatternKind : kBayerPatternKind;
}

EarlyRawOutputArea EarlyRawOutputArea::forRequest(const IntRect& crop,
                                                  const IntRect& mosaicArea,
                                                  const std::vector<std::vector<int>>& cfaPattern,
                                                  int layout,
                                                  int c,
                                                  int q,
                                                  int requestedWidth,
                                                  int requestedHeight)
{
    EarlyRawOutputArea areas;
    areas.outputArea = crop;
    areas.mosaicTarget = mosaicArea;
    if (layout == kStaggeredLayout) {
        // The developed size of a staggered sensor, in single precision.
        const float root2 = 1.4142135f;
        // Adding 0.5 before the floor rounds to nearest: c = 1000 and q = 2500 give 1414 by 2121.
        const float width = std::floor(float(c) * root2 + 0.5f);
        const float height = std::floor(float(q - c) * root2 + 0.5f);
        areas.outputArea = IntRect(0, 0, int(width), int(height));
    }

    const int rows = int(cfaPattern.size());
    const int columns = rows > 0 ? int(cfaPattern.front().size()) : 0;
    if (requestedWidth <= 0 || requestedHeight <= 0 || rows <= 0 || columns <= 0)
        return areas;
    const IntRect& full = areas.outputArea;
    // Each edge is divided on its own and truncated, so a crop of (0, 0, 6001, 4001) with a 2 by 2
    // pattern reduces to 3000 by 2000.
    const IntRect reducedArea(full.left / columns, full.top / rows, full.right / columns, full.bottom / rows);
    const int reducedWidth = reducedArea.right - reducedArea.left;
    const int reducedHeight = reducedArea.bottom - reducedArea.top;
    // Both dimensions must be strictly smaller. Against 3000 by 2000, a request for 1500 by 1000
    // is reduced, while 3000 by 1000 keeps the full area.
    if (requestedWidth < reducedWidth && layout == kRectangularLayout && requestedHeight < reducedHeight) {
        areas.outputArea = reducedArea;
        areas.mosaicTarget = IntRect(mosaicArea.left / columns, mosaicArea.top / rows, mosaicArea.right / columns,
                                     mosaicArea.bottom / rows);
        areas.reduced = true;
    }
    return areas;
}

IntRect EarlyRawOutputArea::placedAtOrigin(const IntRect& area)
{
    return IntRect(0, 0, area.right - area.left, area.bottom - area.top);
}
