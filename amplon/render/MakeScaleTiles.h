#pragma once

#include <algorithm>
#include <memory>
#include <vector>

#include "Image.h"
#include "RectDivision.h"
#include "ScaleTileData.h"

namespace amplon::ImageResize {

// The tiles of a scale of sourceArea onto destinationArea: the
// destination's own area cut into at most n nearly square blocks, blocks
// without pixels left out. Empty for n 0 or an empty destination.
template <typename T>
std::vector<std::shared_ptr<ScaleTileData<T>>> MakeScaleTiles(std::shared_ptr<Image<T>> const& destination,
                                                              std::shared_ptr<Image<T>> const& source,
                                                              IntRect const& sourceArea, IntRect const& destinationArea,
                                                              int interpolation, int n)
{
    std::vector<std::shared_ptr<ScaleTileData<T>>> tiles;
    if (n < 1 || !destination)
        return tiles;
    std::vector<IntRect> const blocks = SquareBlocks(destination->area, unsigned(n));
    size_t const count = std::min(size_t(n), blocks.size());
    for (size_t i = 0; i < count; ++i)
    {
        if (blocks[i].IsEmpty())
            continue;
        auto tile = std::make_shared<ScaleTileData<T>>();
        tile->destination = std::make_shared<Image<T>>(BFImageBuffer(*destination, blocks[i]));
        tile->source = source;
        tile->sourceArea = sourceArea;
        tile->destinationArea = destinationArea;
        tile->interpolation = interpolation;
        tiles.push_back(tile);
    }
    return tiles;
}

} // namespace amplon::ImageResize
