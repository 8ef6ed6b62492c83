#pragma once

#include "TrapazoidPoints.h"

// Membership over saturation (a fraction); the outer points may lie a little
// beyond 0 and 0.7 so that the extremes are fully inside.
class SatPoints : public TrapazoidPoints
{
public:
    SatPoints()
        : TrapazoidPoints(-0.07f, 0.0f, 0.7f, 0.77f)
    {
    }
};
