#pragma once

#include "BFImageBuffer.h"

// Small interleaved RGB buffers for the colour engine's tests.
namespace ColorTestImages {

inline BFImageBuffer rgbImage(int bytesPerSample, int colorSpace, bool alpha, const IntRect& area)
{
    PixelOrganization org(ColorModelRGB, 3, alpha);
    org.SetColorSpace(colorSpace);
    return BFImageBuffer(org, area, bytesPerSample);
}

template <typename T>
T& at(const BFImageBuffer& b, int x, int y, int c)
{
    return *static_cast<T*>(b(Vector2<int>(x, y), c));
}

} // namespace ColorTestImages
