#pragma once

#include <cstddef>

// The cubic Hermite basis at x on the piece [x0, x1] (a piece of zero width
// takes its start). value() blends the end values and tangents.
class HermiteSegment
{
public:
    HermiteSegment(float x, float x0, float x1)
        : d(x1 - x0)
        , t(d > 0.0f ? (x - x0) / d : 0.0f)
    {
    }

    float value(float y0, float m0, float y1, float m1) const
    {
        float const t2 = t * t;
        float const t3 = t2 * t;
        return (2.0f * t3 - 3.0f * t2 + 1.0f) * y0 + (t3 - 2.0f * t2 + t) * d * m0 + (-2.0f * t3 + 3.0f * t2) * y1 +
               (t3 - t2) * d * m1;
    }

private:
    float d;
    float t;
};

// Where x falls among points sorted by their member x: -1 below the first
// point (or with no points), -2 at or above the last one's x when it is not
// at or below it (NaN included), else the index k of the piece [x_k, x_k+1]
// that holds x (the last point's index for a single point).
template <typename Points>
long HermitePiece(Points const& points, float x)
{
    if (points.empty() || x < points.front().x)
        return -1;
    if (!(x <= points.back().x))
        return -2;
    std::size_t k = 0;
    while (k + 2 < points.size() && !(x <= points[k + 1].x))
        ++k;
    return long(k);
}
