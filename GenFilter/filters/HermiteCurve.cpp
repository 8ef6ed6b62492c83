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
    if (points.empty())
        return 0.0f;
    if (x < points.front().x)
        return points.front().y;
    if (!(x <= points.back().x))
        return points.back().y;
    std::size_t k = 0;
    while (k + 2 < points.size() && !(x <= points[k + 1].x))
        ++k;
    if (k + 1 >= points.size())
        return points[k].y;
    Point const& a = points[k];
    Point const& b = points[k + 1];
    return HermiteSegment(x, a.x, b.x).value(a.y, a.tangent, b.y, b.tangent);
}
