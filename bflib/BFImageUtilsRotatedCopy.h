#pragma once

// Linearly transformed (typically rotated) copies of single-channel images.

#include <memory>

#include "IntRect.h"
#include "RotationTransform.h"
#include "SingleChannelImage.h"

namespace BFImageUtils
{

// A new image holding the rectangle of source carried through the transform's
// forward map: its area is the integer bounds of the four mapped corners grown
// by 3 on every side, and each of its pixels is the source interpolated
// (BFInterpolate::Interpolate) at the inverse map of that pixel, so that the
// border beyond the source blends toward the source's outsideValue. The copy's
// own outsideValue is 0. A rectangle whose mapped corners are not finite, or
// lie beyond the range of pixel coordinates, gives an empty copy.
// T = unsigned char or unsigned short. Throws std::bad_alloc when the copy
// cannot be allocated.
template <typename T>
std::shared_ptr<SingleChannelImage<T>> CreateRotatedCopy(RotationTransform& transform,
                                                         IntRect const& sourceRect,
                                                         SingleChannelImage<T> const& source);

}  // namespace BFImageUtils
