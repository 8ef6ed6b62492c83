/*
 * Builds the line through two points, with flags for edges too flat or too steep to be tested by
 * it.
 */
#include "QuadEdge.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Both ends within 2 whole pixels of each other.
bool close(float a, float b)
{
    int const ia = QuadEdge::truncate(a);
    int const ib = QuadEdge::truncate(b);
    // The whole parts may differ by 1 at most: 3.0 and 4.9 pass, 3.9 and 5.0 do not.
    return ia - 2 < ib && ib < ia + 2;
}

}  // namespace

QuadEdge::QuadEdge(const QString& name_, cv::Point2f start_, cv::Point2f end_)
    : name(name_), start(start_), end(end_)
{
    nearlyHorizontal = close(start.y, end.y);
    nearlyVertical = close(start.x, end.x);
    if (end.x < start.x)
        std::swap(start, end);
    // Equal x values give no finite slope; nearlyVertical is set for such an edge.
    m = (end.y - start.y) / (end.x - start.x);
    b = start.y - m * start.x;
}

int QuadEdge::truncate(float v)
{
    if (std::isnan(v))
        return 0;
    // The limit comes before the cast, as converting a float outside the int range is undefined.
    return int(std::clamp(v, -1.0e9f, 1.0e9f));
}
