#pragma once

#include "TrapazoidPoints.h"

// Membership over lightness (a fraction); the outer points may lie a little
// beyond 0 and 1 so that black and white are fully inside.
class LumPoints : public TrapazoidPoints
{
public:
    LumPoints()
        : TrapazoidPoints(-0.1f, 0.0f, 1.0f, 1.1f)
    {
    }
};
