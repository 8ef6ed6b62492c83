#pragma once

#include <memory>

#include "Image.h"
#include "IntRect.h"

namespace amplon::ImageResize {

// One tile of a tiled scale: a view of the destination over the tile, the
// whole source, and the two whole areas. Every tile maps the same areas, so
// a pixel's value depends only on its coordinates and the tiles join
// without seams. The view does not keep the destination alive.
template <typename T>
struct ScaleTileData
{
    std::shared_ptr<Image<T>> destination;
    std::shared_ptr<Image<T>> source;
    IntRect sourceArea;
    IntRect destinationArea;
    int interpolation = 1;
};

} // namespace amplon::ImageResize
