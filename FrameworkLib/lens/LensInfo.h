#pragma once

#include <QString>

// The lens of a shot as raw decoding hands it to the built-in distortion
// selection.
struct LensInfo
{
    QString maker;
    QString model;
    float focalLength = 0;
    float unused = -1;
};
