#pragma once

#include "Vector2.h"

#include <cmath>

// One edge of an EdgePolygon, with what the inside and distance tests need.
template <typename T>
struct PolygonEdge
{
    Vector2<T> start;
    // Unit vector along the edge; (0, 0) for an edge of no length.
    Vector2<T> direction;
    T length = 0;
    // dx / dy of the edge, or 0 for an edge that is (nearly) level.
    T inverseSlope = 0;

    PolygonEdge() = default;

    // The edge from a to b.
    PolygonEdge(Vector2<T> const& a, Vector2<T> const& b) : start(a)
    {
        Vector2<T> const d = b - a;
        length = static_cast<T>(std::sqrt(d.x * d.x + d.y * d.y));
        if (length > 0)
            direction = Vector2<T>(d.x / length, d.y / length);
        if (std::fabs(direction.y) >= static_cast<T>(1e-7))
            inverseSlope = (d.x / length) / direction.y;
    }
};
