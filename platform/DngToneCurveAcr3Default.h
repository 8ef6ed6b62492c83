#pragma once

#include "Dng1dFunction.h"

// The default tone curve of DNG raw rendering for scene-referred data (the
// published "ACR3 default" curve): a gentle S-curve sampled at x = i / 1024,
// read with linear interpolation. Its inverse comes from the published
// inverse samples on the same grid.
class DngToneCurveAcr3Default : public Dng1dFunction
{
public:
    static constexpr int kSamples = 1025;

    double evaluate(double x) const override;
    double evaluateInverse(double y) const override;

    static const DngToneCurveAcr3Default& instance();
};
