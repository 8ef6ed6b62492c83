#pragma once

#include <cmath>
#include <cstddef>
#include <vector>

// A table of n entries over [min, max] standing for a function of one
// variable: entry i holds f(min + (max - min) * i / (n - 1)). The owner
// sizes and fills the table (at least two entries). Lookups interpolate
// linearly and continue the end segments outside the domain.
template <class T>
struct Lut1D
{
    float min = 0.0f;
    float max = 1.0f;
    float invRange = 1.0f;
    std::vector<T> table;

    void setDomain(float low, float high)
    {
        min = low;
        max = high;
        invRange = 1.0f / (high - low);
    }

    // The position of entry i.
    float xForIndex(size_t i) const { return min + (max - min) * float(i) / float(table.size() - 1); }

    T Lookup(float x) const
    {
        int const last = int(table.size()) - 2;
        float const c = (x - min) * invRange * float(last + 1);
        // NaN takes the first segment's start.
        float const position = c == c ? c : 0.0f;
        float const whole = std::floor(position);
        int i = whole < 0.0f ? 0 : (whole > float(last) ? last : int(whole));
        float const f = position - float(i);
        return (1 - f) * table[size_t(i)] + f * table[size_t(i) + 1];
    }
};
