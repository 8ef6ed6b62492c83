#pragma once

#include "MorphologyFilter.h"

// Binary erosion: a set pixel stays set only when every element neighbour is set.
class BinaryErosionFilter : public MorphologyFilter
{
public:
    BinaryErosionFilter() = default;

    // area must not be empty; see MorphologyFilter.
    bool apply(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area) override
    {
        return runMorphology(input, output, area, Operation::BinaryErosion);
    }
    using MorphologyFilter::apply;
};
