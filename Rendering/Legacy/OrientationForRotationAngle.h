#pragma once

struct IntRect;

// Splits a free rotation angle (degrees) into the quarter-turn orientation
// code that turns an overlay (1, 3, 6 or 8) and the residual angle, which
// ends in (-45, 45]. With aspectTest 0 the angle first loses 90 degrees when
// one rectangle is landscape and the other portrait. flipped exchanges the
// codes of the two quarter turns. A non-finite angle gives code 1 and angle 0.
void OrientationForRotationAngle(int aspectTest, IntRect const& first, IntRect const& second, float& angle,
                                 int& orientation, bool flipped);
