/*
 * Turns a white point into temperature and tint, and converts between slider positions and the
 * white balance they lead to. asShot yields the base that applyRelative and findRelative both
 * start from; those two run in opposite directions, and no state is kept between calls.
 */
#include "KelvinWhiteBalance.h"

#include "DngTemperature.h"
#include "TempTintUtils.h"

#include <cmath>

namespace KelvinWhiteBalance {

bool asShot(const StatefulDoubleVector2& white, WhiteBalance& result)
{
    // x + y must stay below 1 so that z = 1 - x - y is positive: 0.35 and 0.36 leave 0.29.
    if (!white.isSet() || !std::isfinite(white.x) || !std::isfinite(white.y) || white.x <= 0.0 || white.y <= 0.0
        || white.x + white.y >= 1.0)
        return false;
    double temperature = 0.0;
    double tint = 0.0;
    DngTemperature::xyToTemperatureTint(white.x, white.y, temperature, tint);
    if (!std::isfinite(temperature) || !std::isfinite(tint) || temperature <= 0.0)
        return false;
    result.temperature = temperature;
    result.tint = tint;
    return true;
}

WhiteBalance applyRelative(const WhiteBalance& asShot, double temperatureSlider, double tintSlider)
{
    WhiteBalance result = asShot;
    TempTintUtils::slidersToTempTint(result, temperatureSlider, tintSlider);
    return result;
}

bool findRelative(const WhiteBalance& asShot, const WhiteBalance& target, double& temperatureSlider,
                  double& tintSlider)
{
    // Locals take the answer first, so a non-finite one never reaches the caller's sliders.
    double temperature = 0.0;
    double tint = 0.0;
    TempTintUtils::tempTintToSliders(asShot, target, temperature, tint);
    if (!std::isfinite(temperature) || !std::isfinite(tint))
        return false;
    temperatureSlider = temperature;
    tintSlider = tint;
    return true;
}

int rounded(double value)
{
    return int(std::round(value));
}

} // namespace KelvinWhiteBalance
