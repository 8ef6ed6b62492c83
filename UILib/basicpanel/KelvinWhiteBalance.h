#pragma once

#include "StatefulDoubleVector2.h"
#include "WhiteBalance.h"

// The white balance of a raw image in kelvin and tint, against the relative
// temperature and tint sliders (-100..100, 0 = as shot) an edit stores.
// Every answer is finite: an as-shot white point that is not set, or that
// gives no finite temperature, is refused.
namespace KelvinWhiteBalance {

// The as-shot white balance of a white point of state 1 (a set point).
bool asShot(const StatefulDoubleVector2& white, WhiteBalance& result);
// Where the relative sliders move the as-shot white balance.
WhiteBalance applyRelative(const WhiteBalance& asShot, double temperatureSlider, double tintSlider);
// The relative sliders that move the as-shot white balance to the target;
// false, outputs untouched, when they would not be finite.
bool findRelative(const WhiteBalance& asShot, const WhiteBalance& target, double& temperatureSlider,
                  double& tintSlider);
// Half away from zero, as the sliders show kelvin and tint.
int rounded(double value);

} // namespace KelvinWhiteBalance
