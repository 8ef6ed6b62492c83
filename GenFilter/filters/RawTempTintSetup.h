#pragma once

#include "DngMatrix.h"

class DngColorRender;

// The white balance of camera-native data: from the image's raw colour-render
// state and the edit's temperature and tint adjustments (slider amounts), the
// camera's values of the chosen white (per-channel clip levels, largest 1)
// and the matrix from camera-native RGB to linear ProPhoto RGB.
//
// The as-shot white (x, y) becomes a temperature and tint, moves by the
// neutral slider positions plus the adjustments, takes the stored Kelvin
// adjustments and goes back to (x, y); the image's DNG colour model then
// gives the camera white and the camera-to-PCS matrix for that white.
namespace RawTempTintSetup {

// The white point (x, y) the adjustments lead to.
void AdjustedWhite(DngColorRender const& render, double temperatureAdjust, double tintAdjust, double& x, double& y);

// False, outputs untouched, when the state has no usable colour matrix or
// the white maps to no camera colour.
bool Compute(DngColorRender const& render, double temperatureAdjust, double tintAdjust, DngVector& cameraWhite,
             DngMatrix& cameraToProPhoto);

}  // namespace RawTempTintSetup
