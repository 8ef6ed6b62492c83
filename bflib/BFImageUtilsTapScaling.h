#pragma once

// Separable table-driven resampling with four and eight taps per axis.

#include <vector>

#include "Image.h"
#include "IntRect.h"

namespace BFImageUtils
{

// kernel holds N values, entry i the kernel at distance 2 i / (N - 1); taps
// sit at -1 .. +2 around the truncated source position. Taps outside source's
// own area are mirrored at its edge pixel (not repeated), then clamped inside.
// Weights are normalised per output; unsigned results round half up and are
// limited to 0 .. max, float results to 0 .. 1. Writes every pixel of
// destination's own area; nothing for an empty destination, an empty or
// turned-over destinationRect, an empty source or an empty kernel.
template <typename T>
void ScaleImage4tap(Image<T>& destination, Image<T> const& source, IntRect const& sourceRect,
                    IntRect const& destinationRect, std::vector<float> const& kernel);

// As ScaleImage4tap with eight taps at -3 .. +4 and a kernel over 0 .. 4.
template <typename T>
void ScaleImage8tap(Image<T>& destination, Image<T> const& source, IntRect const& sourceRect,
                    IntRect const& destinationRect, std::vector<float> const& kernel);

}  // namespace BFImageUtils
