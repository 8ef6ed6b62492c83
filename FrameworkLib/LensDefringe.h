#pragma once

// The parameter block of the colour-fringe correction: its strength values
// with their bounds, in single precision.
struct LensDefringe
{
    float sensitivity = 0.2f;
    float minSensitivity = 0.0f;
    float maxSensitivity = 1.0f;

    float size = 3.0f;
    float minSize = 1.0f;
    float maxSize = 10.0f;

    float saturation = 0.2f;
    float minSaturation = 0.0f;
    float maxSaturation = 1.0f;

    float radialWeight = 0.0f;
    float minRadialWeight = 0.0f;
    float maxRadialWeight = 1.0f;
};
