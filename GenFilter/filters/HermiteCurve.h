#pragma once

#include <vector>

// A curve through control points (x, y, tangent) with cubic Hermite pieces
// between neighbours. Points are added in increasing x; below the first
// point the curve holds the first y, above the last (and for NaN) the last y.
class HermiteCurve
{
public:
    struct Point
    {
        float x;
        float y;
        float tangent;
    };

    // Appends (x, y) with tangent 0, which eases from point to point with the
    // weight 3t^2 - 2t^3.
    void addPoint(float x, float y);
    // 0 for a curve without points.
    float evaluate(float x) const;

    std::vector<Point> points;
    bool changed = false;
};
