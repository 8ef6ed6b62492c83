/*
 * Gives three floats vector arithmetic and indexed access, so that code written over components
 * can treat them in a loop.
 */
#pragma once

// Three floats with componentwise arithmetic.
struct FloatVector3
{
    float first = 0.0f;
    float second = 0.0f;
    float third = 0.0f;

    static constexpr int kComponents = 3;
    // Any index other than 0 or 1 reaches third.
    float& operator[](int i) { return i == 0 ? first : (i == 1 ? second : third); }
    float operator[](int i) const { return i == 0 ? first : (i == 1 ? second : third); }

    FloatVector3 operator+(FloatVector3 const& o) const { return {first + o.first, second + o.second, third + o.third}; }
    FloatVector3 operator-(FloatVector3 const& o) const { return {first - o.first, second - o.second, third - o.third}; }
    FloatVector3 operator*(float s) const { return {first * s, second * s, third * s}; }
};

// Lets the scalar stand on the left as well.
inline FloatVector3 operator*(float s, FloatVector3 const& v)
{
    return v * s;
}
