/*
 * Checks a profile's tone curve and yields the hue/saturation map for a white point, blending the
 * two illuminants' maps with DngColorSpec's temperature weight and DngHueSatMap::interpolate.
 */
#include "DngCameraProfile.h"

#include "DngColorSpec.h"

bool DngCameraProfile::hasValidToneCurve() const
{
    if (toneCurve.size() < 2)
        return false;
    for (size_t i = 0; i < toneCurve.size(); ++i) {
        const double x = toneCurve[i].first;
        const double y = toneCurve[i].second;
        // Written as a negated test so that a NaN coordinate, for which every comparison is false,
        // is rejected too.
        if (!(x >= 0.0 && x <= 1.0 && y >= 0.0 && y <= 1.0))
            return false;
        if (i > 0 && !(x > toneCurve[i - 1].first))
            return false;
    }
    return true;
}

DngHueSatMap DngCameraProfile::hueSatMapForWhite(double x, double y) const
{
    if (!hueSatMap1.isValid() || !hueSatMap2.isValid())
        return hueSatMap1.isValid() ? hueSatMap1 : hueSatMap2;
    double t1 = DngColorSpec::illuminantTemperature(calibrationIlluminant1);
    double t2 = DngColorSpec::illuminantTemperature(calibrationIlluminant2);
    if (!(t1 > 0.0) || !(t2 > 0.0) || t1 == t2)
        return hueSatMap1;
    const DngHueSatMap* low = &hueSatMap1;
    const DngHueSatMap* high = &hueSatMap2;
    // temperatureWeight returns the weight of the lower temperature, so the maps have to change
    // places together with the temperatures.
    if (t1 > t2) {
        std::swap(t1, t2);
        std::swap(low, high);
    }
    return DngHueSatMap::interpolate(*low, *high, DngColorSpec::temperatureWeight(x, y, t1, t2));
}
