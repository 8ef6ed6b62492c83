#pragma once

// Bilinear reads of images at real-valued positions. The value of pixel (x, y)
// sits at the whole-number position (x, y); there is no half-pixel offset.
//
// Instances: image and pixel of unsigned char, unsigned short or float with
// double coordinates; single-channel images of unsigned char or unsigned short.
// Integer results are truncated toward zero, float results rounded to nearest.

#include "Image.h"
#include "Pixel.h"
#include "SingleChannelImage.h"
#include "Vector2.h"

namespace BFInterpolate
{

// Every channel alike, alpha included. The position is held inside the image
// (a NaN coordinate counts as left of or above it); neighbours beyond the last
// column or row repeat the edge. The image must have at least one pixel; out
// must have room for the image's total channel count.
template <typename TImage, typename TPixel, typename TCoord>
void InterpolatePremultiplied(Image<TImage> const& image, Vector2<TCoord> const& position, Pixel<TPixel>& out);

// Alpha-weighted: every colour sample is weighted by its pixel's alpha, so
// transparent pixels add nothing to the colour; neighbours outside the image
// count as transparent. The position is used as passed, any value allowed.
// Where the whole alpha weight is 0 the result is transparent black.
// Images without alpha go to InterpolatePremultiplied.
template <typename TImage, typename TPixel, typename TCoord>
void Interpolate(Image<TImage> const& image, Vector2<TCoord> const& position, Pixel<TPixel>& out);

// Single channel: neighbours outside the image read its outsideValue; four
// equal neighbours give their value without arithmetic. Any position and any
// image (an empty one too) are accepted.
template <typename T, typename TCoord>
T Interpolate(SingleChannelImage<T> const& image, Vector2<TCoord> const& position);

}  // namespace BFInterpolate
