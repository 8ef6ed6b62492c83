#pragma once

#include <vector>

#include "Image.h"

namespace amplon::test {

// An 8-bit image's samples, row after row, without the rows' padding.
inline std::vector<unsigned char> PixelsOf(Image<unsigned char> const& image)
{
    std::vector<unsigned char> bytes;
    for (int y = image.area.top; y < image.area.bottom; ++y)
    {
        unsigned char const* row = image.PixelAt(image.area.left, y);
        bytes.insert(bytes.end(), row, row + image.Width() * image.pixelStep);
    }
    return bytes;
}

} // namespace amplon::test
