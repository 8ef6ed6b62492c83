/*
 * Converts between slider positions and values along a power curve mirrored around zero, so that
 * small moves near the centre change the value little.
 */
#include "SliderResponse.h"

#include <cmath>

bool sliderToValue(float& out, double range, double position)
{
    if (position > 0.0)
        out = float(range * std::pow(position / 100.0, 1.75));
    else if (position < 0.0)
        out = float(-range * std::pow(-position / 100.0, 1.75));
    else
        out = 0.0f;
    return true;
}

float valueToSlider(double range, double value)
{
    // This is 1 / 1.75, the inverse of the forward curve: with range 2, position 50 gives about
    // 0.595, which comes back as 50.
    float const exponent = 0.5714286f;
    float position = value >= 0.0 ? 100.0f * std::pow(float(value / range), exponent)
                                   : -100.0f * std::pow(float(value / -range), exponent);
    // The negated comparison also catches NaN, as from 0 / 0; positions less than 1 from the
    // centre snap to it.
    if (!(std::fabs(position) >= 1.0f))
        position = 0.0f;
    return position;
}
