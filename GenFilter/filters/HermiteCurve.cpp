/*
 * Looks up the piece that holds x and blends its end points; the search needs points added in
 * increasing x.
 */
#include "HermiteCurve.h"

#include "HermiteSegment.h"

#include <cstddef>

void HermiteCurve::addPoint(float x, float y)
{
    points.push_back({x, y, 0.0f});
    changed = true;
}

float HermiteCurve::evaluate(float x) const
{
    long const k = HermitePiece(points, x);
    if (k == -1)
        return points.empty() ? 0.0f : points.front().y;
    // A lone point yields k = 0 with no right neighbour.
    if (k == -2 || std::size_t(k) + 1 >= points.size())
        return k == -2 ? points.back().y : points[std::size_t(k)].y;
    Point const& a = points[std::size_t(k)];
    Point const& b = points[std::size_t(k) + 1];
    return HermiteSegment(x, a.x, b.x).value(a.y, a.tangent, b.y, b.tangent);
}
