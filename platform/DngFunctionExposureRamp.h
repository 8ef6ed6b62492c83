#pragma once

#include "Dng1dFunction.h"

// The raw exposure ramp: linear data with black level `black` and white
// level `white` stretched to [0, 1], with a quadratic toe of half-width
// `radius` around the black level so that noise just below black is not
// hard-clipped:
//   x <= black - radius: 0
//   x >= black + radius: min(1, (x - black) * slope)
//   between:             qScale * (x - (black - radius))^2
// The toe meets the line with equal value and slope. Its half-width is half
// the smallest black level of the image's channels (`minBlack`), and never
// more than 1/16 of output, so bright data is never bent.
class DngFunctionExposureRamp : public Dng1dFunction
{
public:
    DngFunctionExposureRamp(double white, double black, double minBlack);

    double evaluate(double x) const override;

    double slope() const { return m_slope; }
    double black() const { return m_black; }
    double radius() const { return m_radius; }
    double qScale() const { return m_qScale; }

private:
    double m_slope = 1.0;
    double m_black = 0.0;
    double m_radius = 0.0;
    double m_qScale = 0.0;
};
