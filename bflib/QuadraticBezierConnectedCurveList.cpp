/*
 * Keeps the curves of an outline and answers inside and distance queries on them. Both ways of
 * adding go through Append, which may move the first curve's start to close the outline.
 * SignedDistance asks Contains for the side first, and measures the curves only if the mode wants
 * that side.
 */
#include "QuadraticBezierConnectedCurveList.h"

#include "OutlineGeometry.h"

#include <algorithm>

void QuadraticBezierConnectedCurveList::Append(QuadraticBezierCurve const& curve, double closingDistance)
{
    if (!curves_.empty())
    {
        // A reference into the list, so the assignment below edits the stored first curve.
        QuadraticBezierCurve::Point& start = curves_.front().P0();
        if ((start - curve.P2()).Length() < closingDistance)
            start = curve.P2();
    }
    curves_.push_back(curve);
}

void QuadraticBezierConnectedCurveList::AddCurve(QuadraticBezierCurve const& curve)
{
    Append(curve, 1e-8);
}

void QuadraticBezierConnectedCurveList::AppendCurves(QuadraticBezierConnectedCurveList const& other)
{
    // Appending to the vector being walked would invalidate the loop's iterators, so a copy serves
    // as the source.
    if (&other == this)
    {
        QuadraticBezierConnectedCurveList const copy(other);
        AppendCurves(copy);
        return;
    }
    curves_.reserve(curves_.size() + other.curves_.size());
    for (QuadraticBezierCurve const& curve : other.curves_)
        Append(curve, 1.0);
}

bool QuadraticBezierConnectedCurveList::Contains(Vector2<double> const& p) const
{
    int crossings = 0;
    for (QuadraticBezierCurve const& curve : curves_)
        crossings += OutlineGeometry::CrossingsRightOf(curve, p);
    return (crossings % 2) == 1;
}

double QuadraticBezierConnectedCurveList::SignedDistance(Vector2<double> const& p, int mode, bool& inside) const
{
    inside = Contains(p);
    // Mode 1 goes on for an inside point and returns 0 for an outside one, mode 2 the reverse, and
    // mode 3 measures both.
    if (inside ? (mode & ~2) == 0 : mode < 2)
        return 0.0;

    double nearest = 1e11;
    for (QuadraticBezierCurve const& curve : curves_)
    {
        double const distance = OutlineGeometry::IsStraight(curve)
                                    ? OutlineGeometry::DistanceToSegment(p, curve.P0(), curve.P2())
                                    : curve.Distance(p);
        nearest = std::min(nearest, distance);
    }
    return inside ? nearest : -nearest;
}

void QuadraticBezierConnectedCurveList::ScaleAlongAxis(double a, double b, double theta)
{
    // Moving the control points is enough, since a linear map of them maps the whole curve.
    for (QuadraticBezierCurve& curve : curves_)
        for (int i = 0; i < 3; ++i)
            curve.ControlPoint(i) = OutlineGeometry::ScaleAlongAxis(curve.ControlPoint(i), a, b, theta);
}
