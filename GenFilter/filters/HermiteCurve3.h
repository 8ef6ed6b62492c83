#pragma once

#include <array>
#include <vector>

// HermiteCurve with three values (and three tangents) per control point,
// evaluated together.
class HermiteCurve3
{
public:
    struct Point
    {
        float x;
        std::array<float, 3> values;
        std::array<float, 3> tangents;
    };

    // Appends the point with the three tangents 0.
    void addPoint(float x, float a, float b, float c);
    // Zeros for a curve without points.
    std::array<float, 3> evaluate(float x) const;

    std::vector<Point> points;
    bool changed = false;
};
