#pragma once

#include "ImageIO2.h"

#include <QSize>

// What the raw-file targets ask of a reader over a fuzzed file before they
// develop it: the size, the white point and the camera neutral.
namespace RawReaderFuzz
{

inline void readDescription(ImageIO2& reader)
{
    QSize announced;
    reader.readImageSize(announced, true);
    double x = 0, y = 0, r = 0, g = 0, b = 0;
    reader.readWhiteXY(x, y);
    reader.readCameraNeutral(r, g, b);
}

}  // namespace RawReaderFuzz
