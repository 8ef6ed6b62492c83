#pragma once

#include <cmath>

#include "Image.h"

namespace amplon {

// Fills a tile by nearest neighbour: for tiles and source areas under 4
// pixels, where the steps have nothing to work with. Output pixel (x, y)
// takes the input pixel nearest to its mapped position (held inside the
// input): colour, and alpha when both have it.
template <typename T>
void NearestNeighbourTile(Image<T>& tile, Image<T> const& input, IntRect const& sourceArea, IntRect const& outputArea)
{
    double const rx = outputArea.Width() >= 2 ? double(sourceArea.Width() - 1) / (outputArea.Width() - 1) : 0.5;
    double const ry = outputArea.Height() >= 2 ? double(sourceArea.Height() - 1) / (outputArea.Height() - 1) : 0.5;
    PixelOrganization const& to = tile.organization;
    PixelOrganization const& from = input.organization;
    int const colours = std::min(to.colorChannels, from.colorChannels);
    bool const alpha = to.hasAlpha && from.hasAlpha;
    IntRect const& t = tile.area;
    for (int y = t.top; y < t.bottom; ++y)
    {
        int const v = int(std::floor((y - outputArea.top) * ry + sourceArea.top + 0.5));
        T* out = tile.PixelAt(t.left, y);
        for (int x = t.left; x < t.right; ++x, out += tile.pixelStep)
        {
            int const u = int(std::floor((x - outputArea.left) * rx + sourceArea.left + 0.5));
            Vector2<int> const p = input.area.NearestInside(Vector2<int>(u, v));
            T const* in = input.PixelAt(p.x, p.y);
            for (int i = 0; i < colours; ++i)
                out[to.ColorStart() + i] = in[from.ColorStart() + i];
            if (alpha)
                out[to.AlphaIndex()] = in[from.AlphaIndex()];
        }
    }
}

} // namespace amplon
