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

    // An angle moved by whole turns into 0 .. 2π (2π itself stays).
    static float wrapped(float angle);
    // The points of `points` measured from its min: 0, low − min, high − min,
    // max − min, each wrapped into 0 .. 2π.
    static HuePoints relativeTo(const HuePoints &points);
    // Membership around the circle: the angle from min (wrapped) against the
    // relative points.
    float circularMembership(float hue) const;
    // On a relative target: the hue measured from fromStart placed by the
    // relative source's segments (the last one running on to 2π), then
    // measured from toStart and wrapped.
    float mapFromCircular(const HuePoints &relativeFrom, bool reversed, float hue, float fromStart,
                          float toStart) const;
};
