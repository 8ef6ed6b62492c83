#pragma once

#include "IntRect.h"

#include <cstddef>

class BFImageBuffer;

// The noise reduction of a tile with no chroma step: the Y of the working
// area goes straight into a luma plane, the tile takes the Y, U, V of its
// own input, and no three-channel working image is made. The same floats as
// the working image's way.
class LumaOnlyTile
{
public:
    LumaOnlyTile(IntRect const& workingArea, IntRect const& valid);

    size_t size() const { return size_t(width) * size_t(area.Height()); }

    // Y from part of from: a float image of Y alone, or of R, G, B.
    void takeLuma(float* plane, BFImageBuffer const* from, IntRect const& part) const;

    // The tile's Y, U, V from the R, G, B of from over the tile (from may be
    // the tile itself), the Y into the plane as well.
    void takeTile(float* plane, BFImageBuffer const& from, BFImageBuffer& tile) const;

    // The Y a tile took from takeTile, again.
    void takeTileLuma(float* plane, BFImageBuffer const& tile) const;

    // Outside the input the plane repeats its border, as ExtendEdges does.
    void extendEdges(float* plane) const;

private:
    float* at(float* plane, int x, int y) const
    {
        return plane + size_t(y - area.top) * size_t(width) + size_t(x - area.left);
    }

    IntRect const area;
    IntRect const valid;
    int const width;
};
