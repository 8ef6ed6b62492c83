#pragma once

#include <vector>

class Dng1dFunction;

// A one-dimensional table over [minimum, maximum], sampled at equal steps
// with both ends included, read with linear interpolation. Inputs outside the
// domain are extrapolated from the first or last pair of values.
struct CurveTable
{
    float minimum = 0.0f;
    float maximum = 0.0f;
    float inverseWidth = 0.0f;  // 1 / (maximum - minimum)
    std::vector<float> values;

    bool IsEmpty() const { return values.size() < 2; }
    float Lookup(float x) const;

    // n samples of f (or of its inverse) over [0, 1].
    static CurveTable Sample(Dng1dFunction const& f, int n, bool inverse);
};

// Applies a curve to RGB keeping the hue: the largest and the smallest
// channel go through the table, the middle one keeps its relative position
// between them.
void ApplyCurvePreservingHue(CurveTable const& table, float& outRed, float& outGreen, float& outBlue, float red,
                             float green, float blue);
