/*
 * Places a hue on a circular trapezoid by measuring angles from the range's min, so a range that
 * crosses 0 is handled like one that does not. circularMembership and mapFromCircular both
 * subtract a start angle, wrap, and then work on points that rise from 0.
 */
#include "HuePoints.h"

#include <cmath>

float HuePoints::wrapped(float angle)
{
    if (!std::isfinite(angle))
        return 0.0f;
    // 2π is kept, so a full-circle range has relative max 2π instead of collapsing to 0.
    if (angle >= 0.0f && angle <= kTwoPi)
        return angle;
    // For -π/2, turns is -1 and the result 3π/2.
    const float turns = std::floor(angle / kTwoPi);
    const float result = angle - turns * kTwoPi;
    // Rounding can land just outside the range.
    return result < 0.0f ? 0.0f : (result > kTwoPi ? kTwoPi : result);
}

HuePoints HuePoints::relativeTo(const HuePoints &points)
{
    HuePoints relative;
    const float start = points.min();
    relative.storePoints(0.0f, wrapped(points.low() - start), wrapped(points.high() - start),
                         wrapped(points.max() - start));
    return relative;
}

float HuePoints::circularMembership(float hue) const
{
    const HuePoints relative = relativeTo(*this);
    const float d = wrapped(hue - min());
    float m;
    if (d < relative.low())
        m = relative.low() > 0.0f ? d / relative.low() : 0.0f;
    else if (d <= relative.high())
        m = 1.0f;
    else if (d < relative.max())
        m = (relative.max() - d) / (relative.max() - relative.high());
    else
        m = 0.0f;
    return m < 0.0f ? 0.0f : (m > 1.0f ? 1.0f : m);
}

float HuePoints::mapFromCircular(const HuePoints &relativeFrom, bool reversed, float hue, float fromStart,
                                 float toStart) const
{
    const float c = wrapped(hue - fromStart);
    float mapped;
    // Hues past max stretch linearly over the rest of the circle.
    if (c > relativeFrom.max()) {
        const float fromWidth = kTwoPi - relativeFrom.max();
        const float toWidth = kTwoPi - max();
        mapped = fromWidth > 0.0f ? max() + (c - relativeFrom.max()) * (toWidth / fromWidth) : max();
    } else {
        mapped = mapFrom(relativeFrom, reversed, c);
    }
    return wrapped(mapped + toStart);
}
