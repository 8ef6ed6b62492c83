#pragma once

#include "TrapazoidPoints.h"

// Membership over lightness: CIELAB lightness in hundredths (0..1 inside,
// shown as 0..100); the outer points may lie a little beyond so that black
// and white are fully inside.
class LumPoints : public TrapazoidPoints
{
public:
    LumPoints() { reset(); }

    float displayOuterLow() const override { return -10.0f; }
    float displayInnerLow() const override { return 0.0f; }
    float displayInnerHigh() const override { return 100.0f; }
    float displayOuterHigh() const override { return 110.0f; }
    float outerLow() const override { return -0.1f; }
    float innerLow() const override { return 0.0f; }
    float innerHigh() const override { return 1.0f; }
    float outerHigh() const override { return 1.1f; }
};
