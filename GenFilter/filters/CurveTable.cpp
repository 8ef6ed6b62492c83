/*
 * Samples a function into an evenly spaced table, reads it back by linear interpolation, and
 * applies such a table to RGB triples.
 */
#include "CurveTable.h"

#include "Dng1dFunction.h"

#include <algorithm>
#include <cmath>

float CurveTable::Lookup(float x) const
{
    int const n = int(values.size());
    if (n < 2)
        return x;
    float const p = (x - minimum) * inverseWidth * float(n - 1);
    float const floorP = std::floor(p);
    // Held to 0..n - 2 so that element i + 1 exists. With 5 values over [0, 1], x = 0.6 gives p =
    // 2.4, i = 2 and f = 0.4; x = 1.1 gives p = 4.4, i = 3 and f = 1.4, which extends the last
    // segment. A position that is not finite cannot be cast to int: plus infinity takes the last
    // pair, minus infinity and NaN the first.
    int const i = std::isfinite(floorP) ? int(std::clamp(floorP, 0.0f, float(n - 2))) : (p > 0.0f ? n - 2 : 0);
    float const f = p - float(i);
    return values[size_t(i)] * (1.0f - f) + values[size_t(i) + 1] * f;
}

CurveTable CurveTable::Sample(Dng1dFunction const& f, int n, bool inverse)
{
    CurveTable table;
    table.minimum = 0.0f;
    table.maximum = 1.0f;
    table.inverseWidth = 1.0f;
    table.values.resize(size_t(n));
    for (int i = 0; i < n; ++i)
    {
        // n must be at least 2, or the division is by zero.
        double const x = double(i) / double(n - 1);
        table.values[size_t(i)] = float(inverse ? f.evaluateInverse(x) : f.evaluate(x));
    }
    return table;
}

// Each branch that divides has a strictly largest-over-smallest span, so its divisor is above
// zero. The inputs are copies, so the outputs may refer to the same variables.
void ApplyCurvePreservingHue(CurveTable const& t, float& r, float& g, float& b, float red, float green, float blue)
{
    if (red >= green)
    {
        if (green > blue)
        {
            r = t.Lookup(red);
            b = t.Lookup(blue);
            g = b + (r - b) * (green - blue) / (red - blue);
        }
        else if (blue > red)
        {
            b = t.Lookup(blue);
            g = t.Lookup(green);
            r = g + (b - g) * (red - green) / (blue - green);
        }
        else if (blue > green)
        {
            r = t.Lookup(red);
            g = t.Lookup(green);
            b = g + (r - g) * (blue - green) / (red - green);
        }
        else
        {
            // Green equals blue here, and in a grey pixel red does too, so blue copies green
            // without a division.
            r = t.Lookup(red);
            g = t.Lookup(green);
            b = g;
        }
    }
    else
    {
        if (red >= blue)
        {
            g = t.Lookup(green);
            b = t.Lookup(blue);
            r = b + (g - b) * (red - blue) / (green - blue);
        }
        else if (blue > green)
        {
            b = t.Lookup(blue);
            r = t.Lookup(red);
            g = r + (b - r) * (green - red) / (blue - red);
        }
        else
        {
            g = t.Lookup(green);
            r = t.Lookup(red);
            b = r + (g - r) * (blue - red) / (green - red);
        }
    }
}
