#pragma once

#include <algorithm>

#include "SingleChannelImage.h"

namespace amplon {

// Fills the part of a float plane outside inner by mirroring what is inside,
// the edge sample repeated (inner.left - 1 - k takes inner.left + k):
// columns first within inner's rows, then whole rows above and below, at
// most inner's width (height) deep. Nothing when inner misses the plane.
inline void MirrorBorder(SingleChannelImage<float>& plane, IntRect const& innerArea)
{
    IntRect const& P = plane.area;
    IntRect const inner = innerArea.Intersection(P);
    if (inner.IsEmpty())
        return;
    int const leftDepth = std::min(inner.left - P.left, inner.Width());
    int const rightDepth = std::min(P.right - inner.right, inner.Width());
    for (int y = inner.top; y < inner.bottom; ++y)
    {
        for (int k = 0; k < leftDepth; ++k)
            *plane.SampleAt(inner.left - 1 - k, y) = *plane.SampleAt(inner.left + k, y);
        for (int k = 0; k < rightDepth; ++k)
            *plane.SampleAt(inner.right + k, y) = *plane.SampleAt(inner.right - 1 - k, y);
    }
    int const topDepth = std::min(inner.top - P.top, inner.Height());
    int const bottomDepth = std::min(P.bottom - inner.bottom, inner.Height());
    for (int k = 0; k < topDepth; ++k)
        std::copy_n(plane.SampleAt(P.left, inner.top + k), P.Width(), plane.SampleAt(P.left, inner.top - 1 - k));
    for (int k = 0; k < bottomDepth; ++k)
        std::copy_n(plane.SampleAt(P.left, inner.bottom - 1 - k), P.Width(), plane.SampleAt(P.left, inner.bottom + k));
}

} // namespace amplon
