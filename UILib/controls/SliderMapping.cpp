#include "SliderMapping.h"

#include <algorithm>
#include <cmath>

namespace {

double ratio(double numerator, double denominator)
{
    const double t = denominator == 0.0 ? 0.0 : numerator / denominator;
    return std::isnan(t) ? 0.0 : t;
}

} // namespace

int SliderMapping::positionForValue(double value) const
{
    double x = std::isnan(value) ? 0.0 : value;
    x = std::clamp(x, std::min(minimum, maximum), std::max(minimum, maximum));
    const double fraction = std::isnan(pivotFraction) ? 0.0 : pivotFraction;
    double position = 0.0;
    if (fraction > 0.0) {
        const double pivot = positionMinimum + (positionMaximum - positionMinimum) * fraction;
        if (x <= pivotValue)
            position = positionMinimum + (pivot - positionMinimum) * ratio(x - minimum, pivotValue - minimum);
        else
            position = pivot + (positionMaximum - pivot) * ratio(x - pivotValue, maximum - pivotValue);
    } else {
        const double t = std::clamp(ratio(x - minimum, maximum - minimum), 0.0, 1.0);
        position = positionMinimum + (positionMaximum - positionMinimum) * t;
    }
    // The arithmetic can land a value a hair short of its own position
    // (-45 on -100..100 comes to -44.99999999999999): within a millionth of
    // a whole position it is that position, so the handle shows the value.
    const double whole = std::round(position);
    if (std::abs(position - whole) < 1e-6)
        return int(whole);
    return int(std::trunc(position));
}

double SliderMapping::valueForPosition(int position) const
{
    const double p = position;
    const double fraction = std::isnan(pivotFraction) ? 0.0 : pivotFraction;
    double value = 0.0;
    if (fraction > 0.0) {
        const double pivot = std::trunc(positionMinimum + (positionMaximum - positionMinimum) * fraction);
        // A pivot at either end of the travel leaves that piece empty: its
        // ratio counts as 0 instead of dividing by zero.
        if (p > pivot)
            value = pivotValue + (maximum - pivotValue) * ratio(p - pivot, positionMaximum - pivot);
        else
            value = minimum + (pivotValue - minimum) * ratio(p - positionMinimum, pivot - positionMinimum);
    } else {
        value = minimum + (maximum - minimum) * ratio(p - positionMinimum, positionMaximum - positionMinimum);
    }
    return std::clamp(value, std::min(minimum, maximum), std::max(minimum, maximum));
}
