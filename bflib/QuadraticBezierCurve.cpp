#include "QuadraticBezierCurve.h"

#include "SolveCubic.h"

#include <algorithm>
#include <cmath>

namespace
{
using Point = QuadraticBezierCurve::Point;

double DistanceBetween(Point const& a, Point const& b)
{
    double const dx = a.x - b.x;
    double const dy = a.y - b.y;
    return std::sqrt(dx * dx + dy * dy);
}

double Clamp01(double t)
{
    if (t < 0.0)
        return 0.0;
    if (t > 1.0)
        return 1.0;
    return t;
}

// A few Newton steps on the cubic; kept only while they lower its residual.
double Polish(double const (&k)[4], double x)
{
    auto value = [&](double v) { return ((k[0] * v + k[1]) * v + k[2]) * v + k[3]; };
    for (int i = 0; i < 3; ++i)
    {
        double const slope = (3.0 * k[0] * x + 2.0 * k[1]) * x + k[2];
        if (slope == 0.0 || !std::isfinite(slope))
            break;
        double const next = x - value(x) / slope;
        if (!std::isfinite(next) || std::fabs(value(next)) >= std::fabs(value(x)))
            break;
        x = next;
    }
    return x;
}
} // namespace

QuadraticBezierCurve::QuadraticBezierCurve(Point const& p0, Point const& p1, Point const& p2) : points_{p0, p1, p2}
{
}

QuadraticBezierCurve::Point QuadraticBezierCurve::PointAt(double t) const
{
    double const s = 1.0 - t;
    Point const& p0 = points_[0];
    Point const& p1 = points_[1];
    Point const& p2 = points_[2];
    return Point((s * s * p0.x + (2.0 * t) * s * p1.x) + t * t * p2.x,
                 (s * s * p0.y + (2.0 * t) * s * p1.y) + t * t * p2.y);
}

QuadraticBezierCurve::Point QuadraticBezierCurve::TangentAt(double t) const
{
    Point const& p0 = points_[0];
    Point const& p1 = points_[1];
    Point const& p2 = points_[2];
    return Point(2.0 * (1.0 - t) * (p1.x - p0.x) + 2.0 * t * (p2.x - p1.x),
                 2.0 * (1.0 - t) * (p1.y - p0.y) + 2.0 * t * (p2.y - p1.y));
}

double QuadraticBezierCurve::NearestParameter(Point const& q) const
{
    Point const& p0 = points_[0];
    Point const& p1 = points_[1];
    Point const& p2 = points_[2];

    // Half the derivative of |B(t) - q|^2 is the cubic a t^3 + b t^2 + c t + d
    // with A = P0 - 2 P1 + P2, V = 2 (P1 - P0), E = P0 - q.
    double const u = p0.Dot(p0);
    double const o = p1.Dot(p1);
    double const s = p2.Dot(p2);
    double const p01 = p0.Dot(p1);
    double const p02 = p0.Dot(p2);
    double const p12 = p1.Dot(p2);
    double const w0 = q.Dot(p0);
    double const w1 = q.Dot(p1);
    double const w2 = q.Dot(p2);
    double k[4] = {2.0 * u - 8.0 * p01 + 4.0 * p02 + 8.0 * o - 8.0 * p12 + 2.0 * s,
                   -6.0 * u - 12.0 * o + 18.0 * p01 - 6.0 * p02 + 6.0 * p12,
                   6.0 * u + 4.0 * o - 12.0 * p01 + 2.0 * p02 - 2.0 * w0 + 4.0 * w1 - 2.0 * w2,
                   2.0 * p01 - 2.0 * u + 2.0 * w0 - 2.0 * w1};

    // The roots do not change with the scale of the coefficients; bringing
    // them near 1 keeps the solver's fixed thresholds meaningful.
    double const largest = std::max({std::fabs(k[0]), std::fabs(k[1]), std::fabs(k[2]), std::fabs(k[3])});
    if (largest > 0.0 && std::isfinite(largest))
        for (double& coefficient : k)
            coefficient /= largest;

    double roots[3] = {0.0, 0.0, 0.0};
    int const count = SolveCubic(k[0], k[1], k[2], k[3], roots[0], roots[1], roots[2]);

    // The nearest point is at a root in [0, 1] or at an end point; every
    // reported root is a candidate (nearest wins, the lower index on ties).
    double bestT = 0.0;
    double bestDistance = DistanceBetween(q, PointAt(0.0));
    bool haveRoot = false;
    for (int i = 0; i < std::min(count, 3); ++i)
    {
        double const t = Clamp01(Polish(k, roots[i]));
        double const distance = DistanceBetween(q, PointAt(t));
        if (!haveRoot || distance < bestDistance)
        {
            bestT = t;
            bestDistance = distance;
            haveRoot = true;
        }
    }
    // End points, the end first; each replaces the choice only when strictly nearer.
    double const toEnd = DistanceBetween(q, p2);
    if (toEnd < bestDistance)
    {
        bestT = 1.0;
        bestDistance = toEnd;
    }
    if (DistanceBetween(q, p0) < bestDistance)
        bestT = 0.0;
    return bestT;
}

double QuadraticBezierCurve::Distance(Point const& q) const
{
    return DistanceBetween(q, PointAt(NearestParameter(q)));
}

double QuadraticBezierCurve::DistanceToPoint(Point const& q, bool& leftSide) const
{
    double const t = NearestParameter(q);
    Point const nearest = PointAt(t);
    Point const tangent = TangentAt(t);
    double const cross = tangent.x * (q.y - nearest.y) - tangent.y * (q.x - nearest.x);
    leftSide = cross > 0.0;
    return DistanceBetween(q, nearest);
}
