#include "HermiteCurve3.h"

#include "HermiteSegment.h"

#include <cstddef>

void HermiteCurve3::addPoint(float x, float a, float b, float c)
{
    points.push_back({x, {a, b, c}, {0.0f, 0.0f, 0.0f}});
    changed = true;
}

std::array<float, 3> HermiteCurve3::evaluate(float x) const
{
    if (points.empty())
        return {0.0f, 0.0f, 0.0f};
    if (x < points.front().x)
        return points.front().values;
    if (!(x <= points.back().x))
        return points.back().values;
    std::size_t k = 0;
    while (k + 2 < points.size() && !(x <= points[k + 1].x))
        ++k;
    if (k + 1 >= points.size())
        return points[k].values;
    Point const& a = points[k];
    Point const& b = points[k + 1];
    HermiteSegment const segment(x, a.x, b.x);
    std::array<float, 3> result;
    for (int i = 0; i < 3; ++i)
        result[size_t(i)] = segment.value(a.values[size_t(i)], a.tangents[size_t(i)], b.values[size_t(i)],
                                          b.tangents[size_t(i)]);
    return result;
}
