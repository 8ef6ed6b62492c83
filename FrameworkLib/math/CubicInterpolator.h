#pragma once

#include "FloatVector3.h"

#include <cstddef>
#include <vector>

namespace CubicComponents
{
inline int count(float) { return 1; }
inline float& at(float& v, int) { return v; }
inline float at(float const& v, int) { return v; }
inline int count(FloatVector3 const&) { return FloatVector3::kComponents; }
inline float& at(FloatVector3& v, int i) { return v[i]; }
inline float at(FloatVector3 const& v, int i) { return v[i]; }
}  // namespace CubicComponents

// A curve through control points added in increasing order of x, evaluated
// as a cubic Hermite spline; T is float or FloatVector3 (three curves over
// one abscissa). Slopes stay 0 until computeSlopes sets them, which makes
// the curve flat at every point.
template <class T>
class CubicInterpolator
{
public:
    struct Point
    {
        float x;
        T value;
        T slope;
    };

    void addPoint(T const& value, float x)
    {
        points.push_back(Point{x, value, T{}});
        slopesOutdated = true;
    }

    // Mean secant slopes, the ends taking their one secant, then every point
    // after the first where the slope changes sign class is made flat.
    // Coincident points give a secant of 0.
    void computeSlopes()
    {
        std::size_t const n = points.size();
        if (n < 2)
            return;
        int const components = CubicComponents::count(points[0].value);
        for (int c = 0; c < components; ++c)
        {
            auto secant = [&](std::size_t i) {
                float const dx = points[i + 1].x - points[i].x;
                float const dy = CubicComponents::at(points[i + 1].value, c) - CubicComponents::at(points[i].value, c);
                return dx != 0.0f ? dy / dx : 0.0f;
            };
            std::vector<float> slopes(n);
            slopes[0] = secant(0);
            slopes[n - 1] = secant(n - 2);
            for (std::size_t i = 1; i + 1 < n; ++i)
                slopes[i] = 0.5f * secant(i) + 0.5f * secant(i - 1);
            auto signClass = [](float s) { return s < 0.0f ? -1 : (s > 0.0f ? 1 : 0); };
            for (std::size_t i = 0; i < n; ++i)
            {
                bool const flatten = i > 0 && signClass(slopes[i - 1]) != signClass(slopes[i]);
                CubicComponents::at(points[i].slope, c) = flatten ? 0.0f : slopes[i];
            }
        }
        slopesOutdated = false;
    }

    // The first value below the first x, the last value above the last x
    // (and for NaN); a default value without points.
    T evaluate(float x) const
    {
        if (points.empty())
            return T{};
        if (x < points.front().x)
            return points.front().value;
        if (!(x <= points.back().x))
            return points.back().value;
        for (std::size_t i = 0; i + 1 < points.size(); ++i)
        {
            Point const& a = points[i];
            Point const& b = points[i + 1];
            if (!(a.x <= x && x <= b.x))
                continue;
            float const delta = b.x - a.x;
            if (delta == 0.0f)
                return a.value;
            float const t = (x - a.x) / delta;
            float const t2 = t * t;
            float const t3 = t2 * t;
            float const h00 = 2 * t3 - 3 * t2 + 1;
            float const h10 = t3 - 2 * t2 + t;
            float const h01 = -2 * t3 + 3 * t2;
            float const h11 = t3 - t2;
            return h00 * a.value + (h10 * delta) * a.slope + h01 * b.value + (h11 * delta) * b.slope;
        }
        return points.back().value;
    }

    std::vector<Point> points;
    bool slopesOutdated = true;
};
