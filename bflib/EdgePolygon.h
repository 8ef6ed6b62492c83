#pragma once

#include "PolygonEdge.h"
#include "Vector2.h"

#include <vector>

// A polygon outline kept as its corners and one precomputed edge from each
// corner to the next (one fewer edge than corners). It closes no edge by
// itself: a closed outline repeats its first corner at the end. T is float or
// double.
template <typename T>
class EdgePolygon
{
public:
    EdgePolygon() = default;

    // Removes all corners and edges, keeping the storage.
    void Clear();
    // Appends a corner, and the edge from the previous corner when there is one.
    void AddPoint(Vector2<T> const& point);
    // Moves every corner to R(theta) diag(a, b) R(-theta) p and rebuilds the edges.
    void ScaleAlongAxis(T a, T b, T theta);

    // Even-odd inside test of a horizontal ray; an edge counts as crossed at
    // heights yi < py <= yn of its start and the next edge's start.
    bool Contains(Vector2<T> const& point) const;
    // Distance to the nearest edge or corner, positive inside and negative
    // outside. Without edges the result is -1000 and the flag false.
    T SignedDistance(Vector2<T> const& point, bool& inside) const;

    std::vector<Vector2<T>> const& Points() const { return points_; }
    std::vector<PolygonEdge<T>> const& Edges() const { return edges_; }

private:
    std::vector<Vector2<T>> points_;
    std::vector<PolygonEdge<T>> edges_;
};

extern template class EdgePolygon<float>;
extern template class EdgePolygon<double>;
