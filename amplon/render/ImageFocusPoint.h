#pragma once

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "GrayValue.h"
#include "Image.h"
#include "Vector2.h"

namespace amplon {

// Where the detail of an image lies, as fractions of its width and height:
// the gradient-weighted mean position of the pixels whose grey gradient
// (|up - down| + |left - right|, neighbours outside taken from the nearest
// pixel inside) is at least 0.2 of the largest grey value. The mean starts
// from the centre at weight 1, so a flat image gives about (0.5, 0.5).
template <typename T>
Vector2<double> ImageFocusPoint(Image<T> const& image)
{
    IntRect const& r = image.area;
    int const W = r.Width(), H = r.Height();
    if (W < 1 || H < 1)
        return Vector2<double>(0.5, 0.5);
    std::vector<int> grey(size_t(W) * size_t(H));
    int largest = 0;
    for (int y = 0; y < H; ++y)
    {
        T const* p = image.PixelAt(r.left, r.top + y);
        for (int x = 0; x < W; ++x, p += image.pixelStep)
        {
            int const g = int(GrayValue(image.organization, p));
            grey[size_t(y) * size_t(W) + size_t(x)] = g;
            largest = std::max(largest, g);
        }
    }
    auto g = [&](int x, int y) {
        return grey[size_t(std::clamp(y, 0, H - 1)) * size_t(W) + size_t(std::clamp(x, 0, W - 1))];
    };
    double const threshold = 0.2 * largest;
    double sx = (r.left + r.right) / 2, sy = (r.top + r.bottom) / 2, weight = 1.0;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
        {
            int const gradient = std::abs(g(x, y + 1) - g(x, y - 1)) + std::abs(g(x + 1, y) - g(x - 1, y));
            if (gradient < threshold)
                continue;
            sx += double(gradient) * (r.left + x);
            sy += double(gradient) * (r.top + y);
            weight += gradient;
        }
    return Vector2<double>(std::clamp((sx / weight - r.left) / W, 0.0, 1.0),
                           std::clamp((sy / weight - r.top) / H, 0.0, 1.0));
}

} // namespace amplon
