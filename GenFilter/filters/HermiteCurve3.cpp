/*
 * Evaluates three curves that share their control positions: one search and one position within
 * the piece serve all three values, and points must be added in increasing x for that search to
 * work.
 */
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
    long const k = HermitePiece(points, x);
    if (k == -1)
        return points.empty() ? std::array<float, 3>{0.0f, 0.0f, 0.0f} : points.front().values;
    // A curve of one point yields k = 0, which has no right end to blend with.
    if (k == -2 || std::size_t(k) + 1 >= points.size())
        return k == -2 ? points.back().values : points[std::size_t(k)].values;
    Point const& a = points[std::size_t(k)];
    Point const& b = points[std::size_t(k) + 1];
    HermiteSegment const segment(x, a.x, b.x);
    std::array<float, 3> result;
    for (int i = 0; i < 3; ++i)
        result[size_t(i)] = segment.value(a.values[size_t(i)], a.tangents[size_t(i)], b.values[size_t(i)],
                                          b.tangents[size_t(i)]);
    return result;
}
