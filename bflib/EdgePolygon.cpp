/*
 * Builds a polygon corner by corner and answers inside and distance queries from its stored edges.
 * AddPoint and ScaleAlongAxis keep points_ and edges_ in step, and SignedDistance takes its sign
 * from Contains.
 */
#include "EdgePolygon.h"

#include "OutlineGeometry.h"

#include <algorithm>
#include <cmath>

template <typename T>
void EdgePolygon<T>::Clear()
{
    points_.clear();
    edges_.clear();
}

template <typename T>
void EdgePolygon<T>::AddPoint(Vector2<T> const& point)
{
    if (!points_.empty())
        edges_.emplace_back(points_.back(), point);
    points_.push_back(point);
}

template <typename T>
void EdgePolygon<T>::ScaleAlongAxis(T a, T b, T theta)
{
    for (Vector2<T>& point : points_)
        point = OutlineGeometry::ScaleAlongAxis(point, a, b, theta);
    // The stored edges describe the old corners, so they are rebuilt once all corners have moved.
    edges_.clear();
    for (size_t i = 1; i < points_.size(); ++i)
        edges_.emplace_back(points_[i - 1], points_[i]);
}

template <typename T>
bool EdgePolygon<T>::Contains(Vector2<T> const& point) const
{
    size_t const n = edges_.size();
    bool inside = false;
    for (size_t i = 0; i < n; ++i)
    {
        PolygonEdge<T> const& edge = edges_[i];
        T const yi = edge.start.y;
        // The last edge wraps to the first edge's start. A horizontal edge has yi == yn and fails
        // both half-open tests, so its inverseSlope is not used.
        T const yn = edges_[(i + 1) % n].start.y;
        if (((yi < point.y && point.y <= yn) || (yn < point.y && point.y <= yi)) &&
            point.x > (point.y - yi) * edge.inverseSlope + edge.start.x)
            inside = !inside;
    }
    return inside;
}

template <typename T>
T EdgePolygon<T>::SignedDistance(Vector2<T> const& point, bool& inside) const
{
    inside = Contains(point);
    // This start value is a square, so its root caps the distance at 1000, in either sign.
    T nearestCornerSquared = static_cast<T>(1000000);
    T nearestEdge = static_cast<T>(1000000);
    for (PolygonEdge<T> const& edge : edges_)
    {
        Vector2<T> const h = point - edge.start;
        T const projection = h.x * edge.direction.x + h.y * edge.direction.y;
        // An edge of no length has no perpendicular; its start still counts.
        if (edge.length > 0 && projection >= 0 && projection <= edge.length)
            nearestEdge = std::min(nearestEdge, static_cast<T>(std::fabs(edge.direction.x * h.y - edge.direction.y * h.x)));
        // Testing the start corners is enough for a closed outline, whose last corner is also the
        // first edge's start.
        nearestCornerSquared = std::min(nearestCornerSquared, h.x * h.x + h.y * h.y);
    }
    T const distance = std::min(static_cast<T>(std::sqrt(nearestCornerSquared)), nearestEdge);
    return inside ? distance : -distance;
}

// The method bodies live here, so another T would need its own instantiation.
template class EdgePolygon<float>;
template class EdgePolygon<double>;
