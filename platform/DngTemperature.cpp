/*
 * Converts between chromaticity and temperature with tint by interpolating between neighbouring
 * rows of IsotemperatureTable in CIE 1960 (u, v). One direction searches for the two lines around
 * a point, the other for the two mired values around a temperature. Both blend the rows with a
 * weight f for the previous row, so the two functions must keep the same weighting and tint scale
 * to stay inverse.
 */
#include "DngTemperature.h"

#include "IsotemperatureTable.h"

#include <algorithm>
#include <cmath>

namespace {

// Unit vector along a row's isotemperature line.
void lineDirection(const IsotemperatureTable::Row& row, double& du, double& dv)
{
    // Unit length makes the cross product in the search a true distance. Slope 0.75 gives (0.8,
    // 0.6); du is always positive.
    const double slope = row.slope;
    const double length = std::sqrt(1.0 + slope * slope);
    du = 1.0 / length;
    dv = slope / length;
}

} // namespace

void DngTemperature::xyToTemperatureTint(double x, double y, double& temperature, double& tint)
{
    const double denominator = -x + 6.0 * y + 1.5;
    const double u = 2.0 * x / denominator;
    const double v = 3.0 * y / denominator;

    double lastDt = 0.0;
    double lastDu = 0.0;
    double lastDv = 0.0;
    for (int index = 1; index < IsotemperatureTable::kRows; ++index) {
        const IsotemperatureTable::Row& row = IsotemperatureTable::row(index);
        const IsotemperatureTable::Row& previous = IsotemperatureTable::row(index - 1);
        double du = 0.0;
        double dv = 0.0;
        lineDirection(row, du, dv);
        double uu = u - row.u;
        double vv = v - row.v;
        // Signed distance of (u, v) to the line; it changes sign between the
        // two lines that enclose the point.
        double dt = -uu * dv + vv * du;
        if (dt <= 0.0 || index == IsotemperatureTable::kRows - 1) {
            dt = -std::min(dt, 0.0);
            // The distances to both lines set the weight: lastDt 0.003 and dt 0.001 give f = 0.25,
            // so mireds 100 and 125 blend to 118.75, about 8421 K. At index 1 lastDt is still 0,
            // which would give f = 1 or 0/0, so row 1 is taken alone.
            const double f = index == 1 ? 0.0 : dt / (lastDt + dt);
            temperature = 1.0e6 / (double(previous.mired) * f + double(row.mired) * (1.0 - f));
            uu = u - (double(previous.u) * f + double(row.u) * (1.0 - f));
            vv = v - (double(previous.v) * f + double(row.v) * (1.0 - f));
            // A blend of two unit vectors is shorter than 1, which would shrink the tint unless
            // rescaled.
            du = du * (1.0 - f) + lastDu * f;
            dv = dv * (1.0 - f) + lastDv * f;
            const double length = std::sqrt(du * du + dv * dv);
            du /= length;
            dv /= length;
            tint = (uu * du + vv * dv) * kTintScale;
            return;
        }
        lastDt = dt;
        lastDu = du;
        lastDv = dv;
    }
}

void DngTemperature::temperatureTintToXY(double temperature, double tint, double& x, double& y)
{
    const double mired = 1.0e6 / temperature;
    for (int index = 1; index < IsotemperatureTable::kRows; ++index) {
        const IsotemperatureTable::Row& row = IsotemperatureTable::row(index);
        if (mired < double(row.mired) || index == IsotemperatureTable::kRows - 1) {
            const IsotemperatureTable::Row& previous = IsotemperatureTable::row(index - 1);
            // Weight of the previous row.
            const double f = (double(row.mired) - mired) / (double(row.mired) - double(previous.mired));
            double u = double(previous.u) * f + double(row.u) * (1.0 - f);
            double v = double(previous.v) * f + double(row.v) * (1.0 - f);
            double du1 = 0.0, dv1 = 0.0, du2 = 0.0, dv2 = 0.0;
            lineDirection(previous, du1, dv1);
            lineDirection(row, du2, dv2);
            double du = du1 * f + du2 * (1.0 - f);
            double dv = dv1 * f + dv2 * (1.0 - f);
            const double length = std::sqrt(du * du + dv * dv);
            du /= length;
            dv /= length;
            // Undoes the scaling of tint: 30 moves the point by -0.01 along the line.
            u += du * tint / kTintScale;
            v += dv * tint / kTintScale;
            const double d = u - 4.0 * v + 2.0;
            x = 1.5 * u / d;
            y = v / d;
            return;
        }
    }
}
