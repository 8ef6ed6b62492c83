#pragma once

// Correlated colour temperature and tint of a white point by Robertson's
// isotemperature lines in the CIE 1960 UCS diagram, as the DNG colour model
// uses them. Tint is the distance from the black-body locus along the
// isotemperature line, scaled by -3000 (positive toward magenta).
class DngTemperature
{
public:
    static constexpr double kTintScale = -3000.0;

    // Temperatures run from the table's ends: about 1667 K to 100000 K.
    static void xyToTemperatureTint(double x, double y, double& temperature, double& tint);
    static void temperatureTintToXY(double temperature, double tint, double& x, double& y);
};
