#pragma once

// Masking (blending a processed image back towards the unprocessed one through
// a one-channel mask), alpha scaling and "over" compositing.
//
// Every operation visits the given rectangle clipped to every image involved;
// only the destination is written. Operations on alpha leave images without an
// alpha channel alone; a top image without alpha composites as opaque.
// Full scale: 255 (unsigned char), 32768 (unsigned short), 1.0 (float). 16-bit
// arithmetic is done in 64 bits and results saturate at the sample range.

#include "BFImageBuffer.h"
#include "Image.h"
#include "IntRect.h"
#include "Pixel.h"
#include "ProgressUpdateSink.h"
#include "SingleChannelImage.h"

namespace BFImageUtils
{

// Typed Mask on views of the three buffers, chosen by the source's sample size
// (1, 2 or 4 bytes); nothing for other sizes or when the mask's or the
// destination's sample size differs from the source's.
void Mask(IntRect const& rect, BFImageBuffer const& source, BFImageBuffer const& mask, BFImageBuffer& destination);

// Over rect within the mask: every sample d of the destination becomes
// s + m * (d - s) / full scale, s the source sample and m the mask sample;
// integers truncate toward zero, floats are not clamped.
// T = unsigned char, unsigned short, float.
template <typename T>
void Mask(IntRect const& rect, Image<T> const& source, SingleChannelImage<T> const& mask, Image<T>& destination);

// As Mask<unsigned char>, but over the whole rectangle: outside the mask's
// area the mask's outsideValue stands in. The progress form reports after
// every row, from progressStart to progressEnd (the sink may be null).
void MaskSafe(IntRect const& rect,
              Image<unsigned char> const& source,
              SingleChannelImage<unsigned char> const& mask,
              Image<unsigned char>& destination);
void MaskSafe(IntRect const& rect,
              Image<unsigned char> const& source,
              SingleChannelImage<unsigned char> const& mask,
              Image<unsigned char>& destination,
              ProgressUpdateSink* sink,
              double progressStart,
              double progressEnd);

// Destination alpha = source alpha * m / full scale (rounded down), m the mask
// sample or outside the mask its outsideValue; colours untouched.
// T = unsigned char, unsigned short.
template <typename T>
void MaskOpacitySafe(IntRect const& rect, Image<T> const& source, SingleChannelImage<T> const& mask, Image<T>& destination);

// Destination alpha *= selection alpha / full scale (rounded down for integers).
// T = unsigned char, unsigned short, float.
template <typename T>
void MaskWithAutoselect(IntRect const& rect, Image<T> const& selection, Image<T>& destination);

// top over bottom into destination, pixel by pixel (see the pixel form).
// T = unsigned char, unsigned short.
template <typename T>
void CompositeFramebuffer(IntRect const& rect, Image<T> const& top, Image<T> const& bottom, Image<T>& destination);

// result = top over bottom, straight alpha. With a bottom alpha b and top alpha
// a: w = floor((F - a) * b / F), result alpha a + w, colours
// floor((top * a + bottom * w) / (a + w)), kept when both alphas are 0. Over a
// bottom without alpha: colours bottom + (top - bottom) * a / F, alpha not
// written. The colour count is the result's.
void CompositeFramebuffer(Pixel<unsigned char>& result, Pixel<unsigned char> const& top, Pixel<unsigned char> const& bottom);
void CompositeFramebuffer(Pixel<unsigned short>& result, Pixel<unsigned short> const& top, Pixel<unsigned short> const& bottom);

} // namespace BFImageUtils
