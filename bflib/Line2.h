#pragma once

#include <cmath>

#include "Vector2.h"

// A two-dimensional line: a point and a direction. Every constructor and
// setter stores a unit direction, except the default constructor (zero
// direction) and a direction passed as already normalised. Parameters t along
// the line are in units of the direction vector. Used with float and double.
template <typename T>
class Line2
{
public:
    Line2() = default;

    Line2(Vector2<T> const& p, Vector2<T> const& q) { Set_Points(p, q); }

    Line2(Vector2<T> const& p, Vector2<T> const& d, bool normalized) { Set_Point_and_Direction(p, d, normalized); }

    // Direction (cos angle, sin angle), angle in radians, in single precision.
    Line2(Vector2<T> const& p, float angle)
        : origin(p), direction(static_cast<T>(std::cos(angle)), static_cast<T>(std::sin(angle)))
    {
    }

    void Set_Points(Vector2<T> const& p, Vector2<T> const& q)
    {
        origin = p;
        direction = Normalized(q - p);
    }

    void Set_Point_and_Direction(Vector2<T> const& p, Vector2<T> const& d, bool normalized)
    {
        origin = p;
        direction = normalized ? d : Normalized(d);
    }

    // Through the midpoint of a and b, direction b - a turned a quarter turn.
    static Line2 Perpendicular_Bisector(Vector2<T> const& a, Vector2<T> const& b)
    {
        Line2 line;
        line.origin = (a + b) * static_cast<T>(0.5);
        Vector2<T> const d = b - a;
        line.direction = Normalized(Vector2<T>(-d.y, d.x));
        return line;
    }

    Vector2<T> const& Origin() const { return origin; }
    Vector2<T> const& Direction() const { return direction; }

    Vector2<T> PointAlongLine(T t) const { return origin + direction * t; }

    void FlipDirection() { direction = -direction; }

    // The parallel line moved by d to the left of the direction.
    Line2 Offset_Left(T d) const
    {
        Line2 line(*this);
        line.origin = origin + Vector2<T>(-direction.y, direction.x) * d;
        return line;
    }

    // Positive on the side Offset_Left moves to, for y growing upward.
    T DistanceFromLeftSide(Vector2<T> const& p) const
    {
        return (p.y - origin.y) * direction.x - (p.x - origin.x) * direction.y;
    }

    // The same for screen coordinates, y growing downward.
    T DistanceFromLeftSideScreen(Vector2<T> const& p) const
    {
        return (p.x - origin.x) * direction.y - (p.y - origin.y) * direction.x;
    }

    T Distance(Vector2<T> const& p) const { return std::fabs(DistanceFromLeftSideScreen(p)); }

    T ProjectedDistanceFromOrigin(Vector2<T> const& p) const
    {
        return (p.x - origin.x) * direction.x + (p.y - origin.y) * direction.y;
    }

    // 0 with the parameters t (this line) and s (other) of the crossing; -1
    // when there is no single crossing, leaving the outputs untouched.
    int Intersection(Line2 const& other, T& t, T& s) const
    {
        Vector2<T> const& d1 = direction;
        Vector2<T> const& d2 = other.direction;
        T const ax = std::fabs(d1.x);
        T const ay = std::fabs(d1.y);
        if (static_cast<double>(ax > ay ? ax : ay) < 1e-10)
            return -1;
        Vector2<T> const l = other.origin - origin;
        T g, h, e;
        bool const pivotX = ax >= ay;
        if (pivotX) {
            g = T(1) / d1.x;
            h = -d2.x * g;
            e = -d2.y - h * d1.y;
        } else {
            g = T(1) / d1.y;
            h = -d2.y * g;
            e = -d2.x - h * d1.x;
        }
        if (std::fabs(static_cast<double>(e)) < 1e-10)
            return -1;
        T ss, tt;
        if (pivotX) {
            ss = (l.y - d1.y * g * l.x) / e;
            tt = g * l.x - h * ss;
        } else {
            ss = (l.x - d1.x * g * l.y) / e;
            tt = g * l.y - h * ss;
        }
        t = tt;
        s = ss;
        return 0;
    }

    int Intersection(Line2 const& other, Vector2<T>& point) const
    {
        T t, s;
        if (Intersection(other, t, s) != 0)
            return -1;
        point = PointAlongLine(t);
        return 0;
    }

    // Origin divided by z (in double); the direction is kept.
    void Zoom(double z)
    {
        origin = Vector2<T>(static_cast<T>(origin.x / z), static_cast<T>(origin.y / z));
    }

    Vector2<T> origin;
    Vector2<T> direction;

private:
    // Length in double (rounded to T); (1, 0) when below 1e-10.
    static Vector2<T> Normalized(Vector2<T> const& d)
    {
        double const dx = static_cast<double>(d.x);
        double const dy = static_cast<double>(d.y);
        T const length = static_cast<T>(std::sqrt(dx * dx + dy * dy));
        if (static_cast<double>(length) < 1e-10)
            return Vector2<T>(T(1), T(0));
        return Vector2<T>(d.x / length, d.y / length);
    }
};
