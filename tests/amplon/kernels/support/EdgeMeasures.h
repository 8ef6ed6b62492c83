#pragma once

#include <cmath>
#include <functional>
#include <vector>

#include "Image.h"

namespace amplon::test {

// Centre-aligned bilinear enlargement of a one-channel image, the reference
// the mesh is measured against.
template <typename T>
Image<T> Bilinear(Image<T> const& source, int W, int H)
{
    Image<T> out(source.organization, IntRect(0, 0, W, H));
    int const w = source.area.Width(), h = source.area.Height();
    double const sx = double(W) / w, sy = double(H) / h;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            double const fx = std::clamp((x - (W - 1) * 0.5) / sx + (w - 1) * 0.5, 0.0, double(w - 1));
            double const fy = std::clamp((y - (H - 1) * 0.5) / sy + (h - 1) * 0.5, 0.0, double(h - 1));
            int const x0 = std::min(int(fx), w - 2), y0 = std::min(int(fy), h - 2);
            double const ax = fx - x0, ay = fy - y0;
            auto s = [&](int px, int py) { return double(*source.PixelAt(px, py)); };
            double const v = (1 - ay) * ((1 - ax) * s(x0, y0) + ax * s(x0 + 1, y0)) +
                             ay * ((1 - ax) * s(x0, y0 + 1) + ax * s(x0 + 1, y0 + 1));
            *out.PixelAt(x, y) = static_cast<T>(v + 0.5);
        }
    return out;
}

// Staircase measure of a near-diagonal edge in a one-channel image: per row
// the sub-pixel column where the profile crosses the middle level, and the
// RMS distance of those crossings from their least-squares line. Rows within
// margin of the top and bottom, and rows without a crossing, are left out.
template <typename T>
double StaircaseMeasure(Image<T> const& image, double middle, int margin)
{
    std::vector<double> ys, xs;
    IntRect const& a = image.area;
    for (int y = a.top + margin; y < a.bottom - margin; ++y)
        for (int x = a.left + margin; x + 1 < a.right - margin; ++x)
        {
            double const v0 = *image.PixelAt(x, y), v1 = *image.PixelAt(x + 1, y);
            if ((v0 - middle) * (v1 - middle) <= 0 && v0 != v1)
            {
                ys.push_back(y);
                xs.push_back(x + (middle - v0) / (v1 - v0));
                break;
            }
        }
    double const n = double(ys.size());
    double my = 0, mx = 0;
    for (size_t i = 0; i < ys.size(); ++i)
    {
        my += ys[i] / n;
        mx += xs[i] / n;
    }
    double sxy = 0, syy = 0;
    for (size_t i = 0; i < ys.size(); ++i)
    {
        sxy += (ys[i] - my) * (xs[i] - mx);
        syy += (ys[i] - my) * (ys[i] - my);
    }
    double const slope = sxy / syy;
    double sum = 0;
    for (size_t i = 0; i < ys.size(); ++i)
    {
        double const r = xs[i] - (mx + slope * (ys[i] - my));
        sum += r * r;
    }
    return std::sqrt(sum / n);
}

} // namespace amplon::test
