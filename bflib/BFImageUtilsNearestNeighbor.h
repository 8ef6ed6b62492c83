#pragma once

// Nearest-neighbour resampling: every destination pixel copies one whole source
// pixel (all channels, alpha included), chosen by the centre-aligned map of the
// two rectangles with halves rounded up.

#include "Image.h"
#include "IntRect.h"

namespace BFImageUtils
{

// Positions outside sourceRect repeat the nearest edge pixel of sourceRect
// (clipped to source's area); source pixels beyond sourceRect are never read.
// Writes every pixel of destination's own area; writes nothing when
// destinationRect is empty or sourceRect misses the source.
template <typename T>
void ScaleImageNearestNeighbor(Image<T>& destination, Image<T> const& source, IntRect const& sourceRect,
                               IntRect const& destinationRect);

// As above, but positions are clamped to source's own area, so source pixels
// beyond sourceRect are used where they exist. With identical image areas and
// identical rectangles the source is copied. Writes nothing for an empty
// source or destination rectangle.
template <typename T>
void ScaleImageNearestNeighborShift(Image<T>& destination, Image<T> const& source, IntRect const& sourceRect,
                                    IntRect const& destinationRect);

}  // namespace BFImageUtils
