#pragma once

#include <algorithm>

#include "BFImageUtilsScaling.h"
#include "Image.h"

namespace amplon {

// BFImageUtils::ScaleImage of destination's own area in bands of rows, with
// between() called before every band (an abort test, an event turn). Each
// destination pixel depends only on its coordinates, so the bands give the
// bytes of one call.
template <typename T, typename Between>
void BandedScale(Image<T>& destination, Image<T> const& source, IntRect const& sourceRect,
                 IntRect const& destinationRect, BFImageUtils::Interpolation interpolation, int bandRows,
                 Between between)
{
    IntRect const& d = destination.area;
    int const rows = std::max(bandRows, 1);
    for (int top = d.top; top < d.bottom; top += rows)
    {
        between();
        Image<T> band(BFImageBuffer(destination, IntRect(d.left, top, d.right, std::min(d.bottom, top + rows))));
        BFImageUtils::ScaleImage(band, source, sourceRect, destinationRect, interpolation);
    }
}

} // namespace amplon
