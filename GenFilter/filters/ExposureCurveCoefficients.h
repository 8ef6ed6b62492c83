#pragma once

// The exposure curve in closed form, recorded by the exposure curve builders so
// that the GPU form of the basic panel can evaluate the same curve.
//
// Negative exposure: y = slope x + A x^a up to the knee X0, then
// y0 + y0d (x - X0) + B (x - X0)^a1 up to 1, then y1 + y1d (x - 1).
// Positive exposure (rendered images): y = (1 - x) E(x, posA) + x E(x, posB) / E(1, posB)
// with E(x, k) = 1 - exp(-k x).
struct ExposureCurveCoefficients
{
    float X0 = 0.0f;
    float A = 0.0f;
    float B = 0.0f;
    float a = 0.0f;
    float y0 = 0.0f;
    float y0d = 0.0f;
    float a1 = 0.0f;
    float y1 = 0.0f;
    float y1d = 0.0f;
    float slope = 0.0f;
    float posA = 0.0f;
    float posB = 0.0f;
};
