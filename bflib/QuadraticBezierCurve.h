#pragma once

#include "Vector2.h"

#include <array>

// One quadratic Bezier curve: start P0, control point P1, end P2.
// B(t) = (1 - t)^2 P0 + 2 t (1 - t) P1 + t^2 P2 for t in [0, 1].
class QuadraticBezierCurve
{
public:
    using Point = Vector2<double>;

    QuadraticBezierCurve() = default;
    QuadraticBezierCurve(Point const& p0, Point const& p1, Point const& p2);

    Point const& P0() const { return points_[0]; }
    Point const& P1() const { return points_[1]; }
    Point const& P2() const { return points_[2]; }
    Point& P0() { return points_[0]; }
    Point& P1() { return points_[1]; }
    Point& P2() { return points_[2]; }
    // Control point 0, 1 or 2.
    Point const& ControlPoint(int index) const { return points_.at(static_cast<size_t>(index)); }
    Point& ControlPoint(int index) { return points_.at(static_cast<size_t>(index)); }

    Point PointAt(double t) const;
    // Derivative dB/dt.
    Point TangentAt(double t) const;

    // Euclidean distance from q to the nearest point of the curve.
    double Distance(Point const& q) const;
    // The same; `leftSide` tells whether q lies to the left of the tangent
    // (in drawing direction) at the nearest point, false when the tangent
    // vanishes there.
    double DistanceToPoint(Point const& q, bool& leftSide) const;
    // The parameter in [0, 1] of the curve point nearest to q.
    double NearestParameter(Point const& q) const;

private:
    std::array<Point, 3> points_{};
};
