#pragma once

#include "HostABI.h"

#include <cstdint>

namespace hostplugin {

// A grey value shown in a pixel's colour model: grey, RGB and the like get
// it in every colour channel, Lab as lightness with neutral a and b, CMYK as
// the host converts grey (or a fixed ink mix when it cannot).
class GreyPixel
{
public:
    struct Layout
    {
        int32_t colourModel = 4; // 0 RGB, 2 CMYK, 3 Lab, 4 grey, ...
        int32_t colourChannels = 1;
        bool alpha = false;
        bool alphaLast = true;
    };

    // Fills the colour channels of pixel (alpha left alone); record may be
    // null (no host conversion). T is uint8_t, uint16_t (0 .. 32768) or
    // float (0 .. 1).
    template <typename T>
    static void fill(const Layout& layout, T* pixel, T value, const LvFilterRecord* record);
};

} // namespace hostplugin
