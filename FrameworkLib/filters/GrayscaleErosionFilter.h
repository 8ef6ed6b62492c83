#pragma once

#include "MorphologyFilter.h"

// Grey-scale erosion: the weighted minimum over the element.
class GrayscaleErosionFilter : public MorphologyFilter
{
public:
    GrayscaleErosionFilter() = default;

    // area must not be empty; see MorphologyFilter.
    bool apply(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area) override
    {
        return runMorphology(input, output, area, Operation::GrayscaleErosion);
    }
    using MorphologyFilter::apply;
};
