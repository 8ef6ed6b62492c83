#pragma once

#include "TrapazoidPoints.h"

// Membership over hue, in radians from 0 to 2π.
class HuePoints : public TrapazoidPoints
{
public:
    static constexpr float kTwoPi = 6.2831855f;

    HuePoints()
        : TrapazoidPoints(0.0f, 0.0f, kTwoPi, kTwoPi)
    {
    }
};
