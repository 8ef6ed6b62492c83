#pragma once

// A 2 x 2 linear map and its inverse, each stored row by row. There is no
// translation: both maps fix the origin. The owner keeps inverse the inverse
// of forward; nothing checks that they agree.
struct RotationTransform
{
    // Source (x, y) -> (f00 x + f01 y, f10 x + f11 y).
    double forward[4] = {1.0, 0.0, 0.0, 1.0};
    // Copy position (X, Y) -> source (i00 X + i01 Y, i10 X + i11 Y).
    double inverse[4] = {1.0, 0.0, 0.0, 1.0};
};
