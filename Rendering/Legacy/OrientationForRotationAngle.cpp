/*
 * Brings the angle into the range from 0 up to but not including 360, then takes out the nearest
 * quarter turn and leaves the rest in angle.
 */
#include "OrientationForRotationAngle.h"

#include "IntRect.h"

#include <cmath>

namespace
{
// Width over height; 1 (neither landscape nor portrait) for an empty rectangle.
float aspectOf(IntRect const& r)
{
    if (r.IsEmpty())
        return 1.0f;
    return float(r.Width()) / float(r.Height());
}
}  // namespace

void OrientationForRotationAngle(int aspectTest, IntRect const& first, IntRect const& second, float& angle,
                                 int& orientation, bool flipped)
{
    if (!std::isfinite(angle))
    {
        angle = 0.0f;
        orientation = 1;
        return;
    }
    if (aspectTest == 0)
    {
        float const a1 = aspectOf(first);
        float const a2 = aspectOf(second);
        if ((a1 > 1.0f && a2 < 1.0f) || (a1 < 1.0f && a2 > 1.0f))
            angle -= 90.0f;
    }

    // fmod first so that huge angles cannot keep the loops busy.
    angle = std::fmod(angle, 360.0f);
    // fmod keeps the sign, so -90 arrives here and becomes 270.
    while (angle < 0.0f)
        angle += 360.0f;
    // Adding 360 to a tiny negative angle can round to exactly 360, which this loop takes back to
    // 0.
    while (angle >= 360.0f)
        angle -= 360.0f;

    float const alpha = angle;
    if (alpha <= 45.0f)
    {
        orientation = 1;
    }
    else if (alpha <= 135.0f)
    {
        // An angle of 100 leaves 10, and the upper bound 135 leaves 45.
        angle = alpha - 90.0f;
        orientation = flipped ? 8 : 6;
    }
    else if (alpha <= 225.0f)
    {
        angle = alpha - 180.0f;
        orientation = 3;
    }
    else if (alpha <= 315.0f)
    {
        angle = alpha - 270.0f;
        orientation = flipped ? 6 : 8;
    }
    else
    {
        // An angle of 350 leaves -10 with no turn.
        angle = alpha - 360.0f;
        orientation = 1;
    }
}
