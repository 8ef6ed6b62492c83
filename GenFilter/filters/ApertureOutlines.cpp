/*
 * Builds closed aperture outlines around the origin, either as a list of points or as joined
 * quadratic segments. The two blade builders work alike: they place n vertices and n mid-arc
 * points on the unit circle, then bend each side according to the curvature. The heart instead
 * scales and rotates a fixed template and bulges its sides along their perpendicular bisectors.
 * Each builder clears its output before filling it, so nothing of an earlier outline remains.
 */
#include "ApertureOutlines.h"

#include "Line2.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A blade count of 0 or less would divide by zero, and fewer than three
// blades enclose nothing.
int usableBladeCount(int bladeCount)
{
    return std::max(3, bladeCount);
}

} // namespace

QuadraticBezierCurve MakeQuadraticSegment(Vector2<double> const& start, Vector2<double> const& control,
                                          Vector2<double> const& end)
{
    return QuadraticBezierCurve(start, control, end);
}

void BuildBladePolygon(FloatPolygon& out, int bladeCount, float rotation, float curvature)
{
    const int n = usableBladeCount(bladeCount);
    const float step = 6.2831855f / float(n);
    std::vector<Vector2<float>> vertices(static_cast<size_t>(n));
    std::vector<Vector2<float>> sides(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const float phi = float(i) * step + rotation;
        vertices[size_t(i)] = Vector2<float>(std::cos(phi), std::sin(phi));
        sides[size_t(i)] = Vector2<float>(std::cos(phi + 0.5f * step), std::sin(phi + 0.5f * step));
    }
    out.Clear();
    for (int i = 0; i < n; ++i) {
        const Vector2<float>& v = vertices[size_t(i)];
        // The modulo makes the last side end on vertex 0, which closes the ring.
        const Vector2<float>& next = vertices[size_t((i + 1) % n)];
        const Vector2<float> chord((v.x + next.x) * 0.5f, (v.y + next.y) * 0.5f);
        const Vector2<float>& m = sides[size_t(i)];
        Vector2<float> side;
        // For three blades the chord midpoint lies 0.5 from the centre, so curvature 0.1 puts the
        // side point at 0.55, and curvature -1 scales it by 0.1 to 0.05.
        if (curvature >= 0.0f)
            side = Vector2<float>(chord.x + (m.x - chord.x) * curvature, chord.y + (m.y - chord.y) * curvature);
        else
            side = Vector2<float>(chord.x * (0.9f * curvature + 1.0f), chord.y * (0.9f * curvature + 1.0f));
        out.AddPoint(v);
        out.AddPoint(side);
    }
    out.AddPoint(vertices[0]);
}

void BuildBladeCurves(QuadraticBezierConnectedCurveList& out, int bladeCount, float rotation, float curvature)
{
    const int n = usableBladeCount(bladeCount);
    const double step = 6.283185308 / double(n);
    const double k = double(curvature);
    std::vector<Vector2<double>> vertices(static_cast<size_t>(n));
    std::vector<Vector2<double>> sides(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const double phi = double(i) * step + double(rotation);
        vertices[size_t(i)] = Vector2<double>(std::cos(phi), std::sin(phi));
        sides[size_t(i)] = Vector2<double>(std::cos(phi + 0.5 * step), std::sin(phi + 0.5 * step));
    }
    out.Clear();
    for (int i = 0; i < n; ++i) {
        const Vector2<double>& v = vertices[size_t(i)];
        const Vector2<double>& next = vertices[size_t((i + 1) % n)];
        const Vector2<double> chord((v.x + next.x) * 0.5, (v.y + next.y) * 0.5);
        const Vector2<double>& m = sides[size_t(i)];
        Vector2<double> control;
        // The middle of a quadratic curve lies halfway between the chord midpoint and the control
        // point, so the control moves by twice the curvature to bring the curve itself to the
        // wanted depth. With three blades and curvature 1 the control lies at 1.5 and the curve's
        // middle at (0.5 + 1.5) / 2 = 1, on the unit circle.
        if (k >= 0.0)
            control = Vector2<double>(chord.x + 2.0 * k * (m.x - chord.x), chord.y + 2.0 * k * (m.y - chord.y));
        else
            control = Vector2<double>(chord.x * (0.8 * k + 1.0), chord.y * (0.8 * k + 1.0));
        out.AddCurve(MakeQuadraticSegment(v, control, next));
    }
}

void BuildHeartCurves(QuadraticBezierConnectedCurveList& out, float rotation)
{
    struct TemplatePoint
    {
        double x, y, bulge;
    };
    static const TemplatePoint heart[8] = {{0.0, 0.7, 0.15},  {-0.5, 1.0, 0.2}, {-1.0, 0.5, 0.05}, {-1.0, 0.0, 0.3},
                                           {0.0, -1.0, 0.3}, {1.0, 0.0, 0.05}, {1.0, 0.5, 0.2},   {0.5, 1.0, 0.15}};
    out.Clear();
    double farthest = 0.0;
    for (const TemplatePoint& p : heart)
        farthest = std::max(farthest, std::sqrt(p.x * p.x + p.y * p.y));
    // The largest template distance is sqrt(1.25), about 1.118, so s is about 0.805.
    const double s = 0.9 / farthest;
    // At rotation 0 the added 1e-7 turns the two vertical template sides, at x = -1 and x = 1,
    // slightly off the axis.
    const double a = double(rotation) + 1e-7;
    Vector2<double> points[8];
    for (int k = 0; k < 8; ++k)
        points[k] = Vector2<double>(s * (heart[k].x * std::cos(a) - heart[k].y * std::sin(a)),
                                    s * (heart[k].x * std::sin(a) + heart[k].y * std::cos(a)));
    for (int k = 0; k < 8; ++k) {
        const Vector2<double>& p = points[k];
        const Vector2<double>& q = points[(k + 1) % 8];
        const Line2<double> bisector = Line2<double>::Perpendicular_Bisector(p, q);
        // The bulge stored with a point shapes the segment that leaves it: the last one, 0.15,
        // belongs to the side from (0.5, 1) back to the notch at (0, 0.7).
        out.AddCurve(MakeQuadraticSegment(p, bisector.PointAlongLine(-heart[k].bulge), q));
    }
}
