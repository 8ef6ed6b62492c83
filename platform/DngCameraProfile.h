#pragma once

#include "DngHueSatMap.h"
#include "DngMatrix.h"

#include <string>
#include <utility>
#include <vector>

// The colour part of a DNG camera profile: the two calibration illuminants
// (EXIF light-source codes) with their XYZ-to-camera colour matrices, and the
// forward and reduction matrices carried beside them, and the rendering part:
// the hue/saturation maps of the two illuminants, the look table and the
// tone curve. A default profile has no matrices, maps or curve and
// illuminants 0 (unknown).
class DngCameraProfile
{
public:
    // ProfileEmbedPolicy 3: no restrictions.
    static constexpr int kEmbedWithoutRestrictions = 3;

    std::string name;
    std::string copyright;
    int embedPolicy = 0;
    // The camera model the profile is restricted to; empty for none.
    std::string uniqueCameraModel;
    // DefaultBlackRender: 0 automatic, 1 none.
    int defaultBlackRender = 0;
    std::string calibrationSignature;
    int calibrationIlluminant1 = 0;
    int calibrationIlluminant2 = 0;
    DngMatrix colorMatrix1;
    DngMatrix colorMatrix2;
    DngMatrix forwardMatrix1;
    DngMatrix forwardMatrix2;
    DngMatrix reductionMatrix1;
    DngMatrix reductionMatrix2;

    DngHueSatMap hueSatMap1;
    DngHueSatMap hueSatMap2;
    int hueSatMapEncoding = DngHueSatMap::Linear;
    DngHueSatMap lookTable;
    int lookTableEncoding = DngHueSatMap::Linear;
    // (x, y) points of the profile's tone curve.
    std::vector<std::pair<double, double>> toneCurve;
    // EV added to the negative's baseline exposure, in hundredths.
    double baselineExposureOffset = 0.0;

    // At least two points, every coordinate in 0..1, x strictly ascending.
    bool hasValidToneCurve() const;
    // The hue/saturation map for a white point: the two illuminants' maps
    // interpolated by reciprocal colour temperature, or the one valid map.
    // Invalid when the profile has none.
    DngHueSatMap hueSatMapForWhite(double x, double y) const;
};
