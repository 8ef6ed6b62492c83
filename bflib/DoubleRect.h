#pragma once

#include <ostream>

#include "Vector2.h"

// Floating rectangle; empty when left >= right or top >= bottom.
struct DoubleRect
{
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;

    constexpr DoubleRect() = default;
    constexpr DoubleRect(double l, double t, double r, double b) : left(l), top(t), right(r), bottom(b) {}

    double Width() const { return right - left; }
    double Height() const { return bottom - top; }

    bool operator==(DoubleRect const& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
    bool operator!=(DoubleRect const& o) const { return !(*this == o); }

    void MakeEmpty();
    bool IsEmpty() const { return left >= right || top >= bottom; }

    void Expand(double d);
    void Expand(double dx, double dy);
    DoubleRect Expanded(double d) const;
    DoubleRect Expanded(double dx, double dy) const;

    void Intersect(DoubleRect const& other);
    DoubleRect Intersection(DoubleRect const& other) const;
    DoubleRect Union(DoubleRect const& other) const;

    // Half-open: left <= x < right, top <= y < bottom.
    bool Inside(Vector2<double> const& p) const;
    bool Inside(Vector2<float> const& p) const;

    void GrowToEncompass(Vector2<double> const& p);

    // Angle in radians; unrounded bounds of the turned corners.
    void RotateAndBound(double angle, Vector2<double> const& centre);
    // About the midpoint ((left + right) / 2, (top + bottom) / 2).
    void RotateAndBound(double angle);
};

inline std::ostream& operator<<(std::ostream& os, DoubleRect const& r)
{
    return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
