#pragma once

#include "Dng1dFunction.h"

// The tone half of an exposure change. Positive exposure is done by the
// exposure ramp (a lower white level), so it is the identity here. Negative
// exposure e darkens by 2^e without greying the highlights: the slope 2^e
// holds up to the knee, and above it a parabola with the same value and
// slope bends the curve up to reach 1 at 1, so white stays white.
class DngFunctionExposureTone : public Dng1dFunction
{
public:
    static constexpr double kKnee = 0.25;

    explicit DngFunctionExposureTone(double exposure);

    bool isIdentity() const override { return m_identity; }
    double evaluate(double x) const override;

private:
    bool m_identity = true;
    double m_slope = 1.0;
    double m_curve = 0.0;
};
