#pragma once

#include "WhiteBalance.h"

class BFImageBuffer;
class DngColorRender;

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

// The slider positions for a neutral colour (the colour that a white
// object shows in the image).
//
// With raw colour data in `render` (any stored property): the neutral is a
// camera colour; the positions are relative to the image's as-shot white
// point and reach the white point that the image's DNG colour model finds
// for the neutral. False, outputs untouched, when the model has no usable
// camera profile, or the neutral maps to no white point (a zero neutral).
//
// Without: absolute positions for a neutral given in the colour space
// `colorSpace` (1002 Adobe RGB, 1003 and 1103 ProPhoto, 1005 Wide Gamut,
// anything else sRGB); channels are limited to 1/255..1 first.
//
// False, outputs untouched, when a channel is not a number.
bool neutralToSliders(float red, float green, float blue, int colorSpace,
                      const DngColorRender& render, float& temperatureSlider, float& tintSlider);

// The white-balance picker: the slider positions that make the picked area
// neutral. The area (8-bit, 16-bit or float RGB in any colour space the
// colour manager knows; camera-native data, 1006, is taken as it is) is
// converted into 16-bit linear ProPhoto; only pixels close to the area's
// centre pixel count, and their average is the neutral. False, outputs
// untouched, for an empty area, an area with fewer than three colour
// channels or one that cannot be converted, and for an area too bright to
// judge (an average channel at 0.8 of full scale or more).
bool pickWhiteBalance(const BFImageBuffer& area, const DngColorRender& render,
                      float& temperatureSlider, float& tintSlider);

} // namespace TempTintUtils
