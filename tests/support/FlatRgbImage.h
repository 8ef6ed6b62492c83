#pragma once

#include "BFImageBuffer.h"

#include <cstdint>
#include <memory>

// A three-channel interleaved RGB image of width x height at (0, 0), every
// sample value: 16-bit samples for bytes 2, float otherwise.
inline BFImageBufferPtr flatRgbImage(int width, int height, int bytes, float value)
{
    auto b = std::make_shared<BFImageBuffer>(PixelOrganization(ColorModelRGB, 3, false), IntRect(0, 0, width, height),
                                             bytes);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                if (bytes == 2)
                    *TypedSample<uint16_t>(*b, x, y, c) = uint16_t(value);
                else
                    *TypedSample<float>(*b, x, y, c) = value;
    return b;
}
