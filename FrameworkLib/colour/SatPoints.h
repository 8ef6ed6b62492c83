#pragma once

#include "TrapazoidPoints.h"

// Membership over saturation: CIELAB chroma in hundredths (0..0.7 inside,
// shown as 0..70); the outer points may lie a little beyond so that the
// extremes are fully inside.
class SatPoints : public TrapazoidPoints
{
public:
    SatPoints() { reset(); }

    float displayOuterLow() const override { return -7.0f; }
    float displayInnerLow() const override { return 0.0f; }
    float displayInnerHigh() const override { return 70.0f; }
    float displayOuterHigh() const override { return 77.0f; }
    float outerLow() const override { return -0.07f; }
    float innerLow() const override { return 0.0f; }
    float innerHigh() const override { return 0.7f; }
    float outerHigh() const override { return 0.77f; }
};
