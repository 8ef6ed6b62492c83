#pragma once

#include "WhiteBalance.h"

class BFImageBuffer;

// Conversions between the white-balance slider positions of an edit
// (temperature and tint, each -100..100, relative to a base white balance)
// and a white balance in kelvin and tint.
namespace TempTintUtils {

// Absolute slider positions of a white balance: 5000 K is 0, 50000 K and
// above 100, 2000 K and below -100; tint 150 is 100, -150 is -100.
void tempTintToAbsoluteSliders(float temperature, float tint, float& temperatureSlider,
                               float& tintSlider);

// The white balance that the slider positions give relative to the base in
// `whiteBalance`; the result replaces it.
void slidersToTempTint(WhiteBalance& whiteBalance, double temperatureSlider, double tintSlider);

// The slider positions relative to `base` that give `target`, by bisection.
void tempTintToSliders(const WhiteBalance& base, const WhiteBalance& target,
                       double& temperatureSlider, double& tintSlider);

// The absolute slider positions for a neutral colour given in the colour
// space `colorSpace` (1002 Adobe RGB, 1003 and 1103 ProPhoto, 1005 Wide
// Gamut, anything else sRGB); channels are limited to 1/255..1 first. False
// and the outputs untouched when a channel is not a number.
bool neutralToSliders(float red, float green, float blue, int colorSpace,
                      float& temperatureSlider, float& tintSlider);

// The white-balance picker: the absolute slider positions that make the
// picked area neutral. The area must hold 16-bit RGB samples in linear
// ProPhoto (colour space 1103). Only pixels close to the area's centre pixel
// count. False, outputs untouched, for an empty area, for samples of another
// kind, and for an area too bright to judge (an average channel at 0.8 of
// full scale or more).
bool pickWhiteBalance(const BFImageBuffer& area, float& temperatureSlider, float& tintSlider);

} // namespace TempTintUtils
