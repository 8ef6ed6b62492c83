#pragma once

// Helpers shared by the curve and polygon outlines.

#include "QuadraticBezierCurve.h"
#include "Vector2.h"

#include <cmath>

namespace OutlineGeometry
{
// R(theta) * diag(a, b) * R(-theta) * p: a stretch by a and b along the axes
// turned by theta (radians).
template <typename T>
Vector2<T> ScaleAlongAxis(Vector2<T> const& p, T a, T b, T theta)
{
    T const c = std::cos(theta);
    T const s = std::sin(theta);
    // Turn by -theta, scale, turn back by theta.
    T const x = p.x * c + p.y * s;
    T const y = -p.x * s + p.y * c;
    T const sx = x * a;
    T const sy = y * b;
    return Vector2<T>(sx * c - sy * s, sx * s + sy * c);
}

// True when the three control points are collinear (within 1e-5 on their
// cross product), so that the curve runs along the segment P0-P2.
bool IsStraight(QuadraticBezierCurve const& curve);

// Distance from p to the segment a-b.
double DistanceToSegment(Vector2<double> const& p, Vector2<double> const& a, Vector2<double> const& b);

// How often the curve crosses the horizontal ray from p towards +x. Points of
// the curve at exactly p's height count as lying above the ray, so that a ray
// through a joint of two curves is counted once where the outline passes the
// joint and not at all (or twice) where it only touches it. Straight curves
// lying level count no crossing.
int CrossingsRightOf(QuadraticBezierCurve const& curve, Vector2<double> const& p);
} // namespace OutlineGeometry
