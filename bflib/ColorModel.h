#pragma once

#include <cstdint>

// Colour model of a pixel organisation. Only ColorModelPlanar changes the memory
// layout (one plane per channel); ColorModelSingleChannel marks one-channel
// images whose samples may be copied into any model. The others only label.
enum ColorModel : int32_t
{
    ColorModelRGB = 0,
    ColorModelCMYK = 2,
    ColorModelLab = 3,
    ColorModelGray = 4,
    ColorModelPlanar = 100,
    ColorModelDuotone = 500,
    ColorModelSingleChannel = 666
};
