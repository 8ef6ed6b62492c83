#pragma once

// Channel copies, conversions to and from 8-bit samples, fills, scalar
// arithmetic, interpolation between images and shifting inside a buffer.
//
// Every operation clips the area it visits to every image involved, so an area
// reaching outside an image only loses its outer part. Operations on alpha do
// nothing for images without an alpha channel. Channel counts differing
// between two images limit a copy to the samples both pixels have.
//
// Full scale: 255 (unsigned char), 32768 (unsigned short), 1.0 (float).

#include "Image.h"
#include "IntRect.h"
#include "Pixel.h"
#include "SingleChannelImage.h"
#include "Vector2.h"

namespace BFImageUtils
{

template <typename T>
struct NonDeduced {
    using type = T;
};

// Destination channel destinationChannel becomes source channel sourceChannel
// over the overlap of both images; float samples are copied bit for bit.
// Channels outside either image's channel count copy nothing.
// T = unsigned char, unsigned short, float.
template <typename T>
void CopyArbitraryChannel(Image<T> const& source, int sourceChannel, Image<T>& destination, int destinationChannel);

// Copies the alpha samples (each image at its own alpha position) over the
// overlap. T = unsigned char, unsigned short.
template <typename T>
void CopyOpacityChannel(Image<T> const& source, Image<T>& destination);

// The destination's alpha becomes the one-channel source, unscaled, over the
// overlap. T = unsigned char, unsigned short.
template <typename T>
void CopyImage1ToOpacity(SingleChannelImage<T> const& source, Image<T>& destination);

// Converts the source's samples over area to 8 bits: unsigned char copied,
// unsigned short (v * 255 + 16384) >> 15 with v limited to 32768, float
// floor(v * 255 + 0.5) limited to 0 .. 255 (NaN gives 0).
// T = unsigned char, unsigned short, float.
template <typename T>
void CopyRegionToByte(Image<T> const& source, Image<unsigned char>& destination, IntRect const& area);
// Over the overlap of both images.
template <typename T>
void CopyRegionToByte(Image<T> const& source, Image<unsigned char>& destination);

// Whole pixels, unconverted. T = unsigned char, unsigned short.
template <typename T>
void CopyRegion(Image<T> const& source, Image<T>& destination, IntRect const& area);

// Converts 8-bit samples over area: unsigned char copied, unsigned short
// floor((v * 32768 + 128) / 255), float v / 255.
// T = unsigned char, unsigned short, float.
template <typename T>
void CopyFromByteImage(Image<unsigned char> const& source, Image<T>& destination, IntRect const& area);
// Over the overlap of both images.
template <typename T>
void CopyFromByteImage(Image<unsigned char> const& source, Image<T>& destination);

// The colour samples of every pixel of area take those of colour, which has
// the image's organisation; alpha is kept. T = unsigned char, unsigned short.
template <typename T>
void FillColors(Image<T>& image, Pixel<T> const& colour, IntRect const& area);
template <typename T>
void FillColors(Image<T>& image, Pixel<T> const& colour);

// The alpha sample of every pixel of area becomes value.
// T = unsigned short, float.
template <typename T>
void FillOpacity(Image<T>& image, typename NonDeduced<T>::type value, IntRect const& area);
template <typename T>
void FillOpacity(Image<T>& image, typename NonDeduced<T>::type value);

// v * factor and v + addend in double precision, stored rounded once.
// T = float, double.
template <typename T>
void ImageScalarMultiply(SingleChannelImage<T>& image, double factor);
template <typename T>
void ImageScalarAdd(SingleChannelImage<T>& image, double addend);

// destination = start + (end - start) * t, the product truncated toward zero,
// for every colour sample over the start image's area (within the others);
// destination alpha is not written. Results are limited to the sample range.
// F = double; T = unsigned char, unsigned short.
template <typename F, typename T>
void LerpColors(F t, Image<T> const& start, Image<T> const& end, Image<T>& destination);

// Moves the content by offset inside the image's own memory so that sample
// (x, y) ends up at (x + dx, y + dy); the uncovered strip keeps its old values.
// T = unsigned char, unsigned short.
template <typename T>
void ShiftImageData(Image<T>& image, Vector2<int> const& offset);

} // namespace BFImageUtils
