#pragma once

// Makes fully transparent pixels visible by writing a fixed pattern into their
// colour samples.

#include "Image.h"

namespace BFImageUtils
{

// Writes a pattern of 3 x 5 pixel cells, repeating every 6 columns and 10 rows
// from the origin of image coordinates, into the colour samples of every pixel
// whose alpha is 0. RGB shows magenta, green and black cells, CMYK its
// equivalents, any other model full-scale and zero cells. Alpha stays 0; other
// pixels and images without alpha are unchanged.
// T = unsigned char, unsigned short, float.
template <typename T>
void CheckerboardInTransparentAreas(Image<T>& image);

} // namespace BFImageUtils
