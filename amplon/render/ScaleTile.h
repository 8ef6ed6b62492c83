#pragma once

#include <memory>
#include <new>

#include "BFImageUtilsScaling.h"
#include "BFResult.h"
#include "ScaleTileData.h"

namespace amplon::ImageResize {

// The map step of a tiled scale: scales the source into one tile. Never
// throws: out of memory is -108, anything else -1.
template <typename T>
struct ScaleTile
{
    using result_type = BFResult;

    BFResult operator()(std::shared_ptr<ScaleTileData<T>> const& tile) const
    {
        try
        {
            BFImageUtils::ScaleImage(*tile->destination, *tile->source, tile->sourceArea, tile->destinationArea,
                                     BFImageUtils::Interpolation(tile->interpolation));
            return BFResult(BFResult::kSuccess);
        }
        catch (std::bad_alloc const&)
        {
            return BFResult(BFResult::kOutOfMemory);
        }
        catch (...)
        {
            return BFResult(BFResult::kFailure);
        }
    }
};

} // namespace amplon::ImageResize
