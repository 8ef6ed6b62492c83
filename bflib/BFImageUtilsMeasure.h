#pragma once

// Measurements of images (average colours, bounding areas) and small filters
// (a quick grey copy, brightening, an edge-following blur of one-channel
// images).
//
// Areas and tiles are clipped to the image. Rounding to 8 bits is
// floor(x + 0.5) with x + 0.5 limited to 0 .. 255.

#include "AbortTester.h"
#include "BFImageBuffer.h"
#include "Image.h"
#include "IntRect.h"
#include "Pixel.h"
#include "ProgressRange.h"
#include "SingleChannelImage.h"

namespace BFImageUtils
{

// The average colour of area into output, which has the image's organisation.
// With alpha: the output alpha is the mean alpha and the colour the
// alpha-weighted mean colour (0 when every pixel is transparent). Without
// alpha: the mean of every sample. An empty area gives 0 everywhere.
void GetAverageColor(Image<unsigned char> const& image, IntRect const& area, Pixel<unsigned char>& output);

// As GetAverageColor, with the image taken to repeat the content of tile in
// both directions: point (x, y) of area reads the tile at (x, y) wrapped into
// it. Without alpha the output's channel count is averaged. An empty tile or
// area gives 0 everywhere.
void GetAverageColorTile(Image<unsigned char> const& image,
                         IntRect const& tile,
                         IntRect const& area,
                         Pixel<unsigned char>& output);

// A new 8-bit grey image of the image's area, with alpha after the grey when
// the image has alpha: the rounded plain mean of the three colour samples,
// alpha copied. Null when memory runs out or the image has fewer than three
// colour channels.
BFImageBufferPtr QuickRGBToGray(Image<unsigned char> const& image);

// Bounding rectangle (right and bottom exclusive) of the pixels with non-zero
// alpha; (0, 0, 0, 0) when there is none. An image without alpha is opaque
// everywhere, so its own area is returned.
IntRect OpaqueArea(Image<unsigned char> const& image);

// Bounding rectangle of the samples above 0 (negative values and NaN do not
// count); (0, 0, 0, 0) when there is none.
// T = unsigned char, unsigned short, float, double.
template <typename T>
IntRect NonzeroArea(SingleChannelImage<T> const& image);

// Every colour sample v becomes the integer part of v * factor, held in
// 0 .. 255; alpha is untouched.
void Brighten(Image<unsigned char>& image, double factor);

// In-place smoothing along strong edges, in raster order (later pixels see
// the smoothed values of earlier ones). A pixel whose gradient magnitude (0 .. 1)
// reaches threshold becomes the integer part of the mean of itself and the two
// bilinear samples one pixel away on either side along the edge. Pixels of the
// outermost rows and columns have magnitude 0 and are smoothed vertically
// when threshold <= 0. Polls abortTester at the start of every row (throws
// RenderAbortException) and reports progress after every row.
// T = unsigned char, unsigned short.
template <typename T>
void AnisotropicBlur(SingleChannelImage<T>& image, double threshold, AbortTester& abortTester, ProgressRange& progress);

} // namespace BFImageUtils
