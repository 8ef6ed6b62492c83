#pragma once

#include <vector>

#include "IntRect.h"

// The areas of one early raw development: what the pipeline produces and
// which part of the mosaic it is given as its target. Small requests on
// rectangular sensors get one output pixel per colour-filter cell instead of
// a full demosaic; staggered sensors (cells on a 45-degree grid) develop
// into the enlarged area their geometry needs.
class EarlyRawOutputArea
{
public:
    // Colour-filter layouts.
    static constexpr int kRectangularLayout = 1;
    static constexpr int kStaggeredLayout = 2;
    // Pattern kinds handed to the pipeline.
    static constexpr int kBayerPatternKind = 2;
    static constexpr int kXTransPatternKind = 3;

    // 3 for six-row patterns (X-Trans), else 2.
    static int patternKind(const std::vector<std::vector<int>>& cfaPattern);

    // crop: the area to develop; mosaicArea: the mosaic buffer's area;
    // layout, c and q: the sensor's layout and, for staggered sensors, the
    // two extents that give its developed size. A request counts only when
    // both dimensions are above 0.
    static EarlyRawOutputArea forRequest(const IntRect& crop,
                                         const IntRect& mosaicArea,
                                         const std::vector<std::vector<int>>& cfaPattern,
                                         int layout,
                                         int c,
                                         int q,
                                         int requestedWidth,
                                         int requestedHeight);

    // The developed buffer's area once the run is over: the same size,
    // starting at (0, 0).
    static IntRect placedAtOrigin(const IntRect& area);

    IntRect outputArea;
    IntRect mosaicTarget;
    bool reduced = false;
};
