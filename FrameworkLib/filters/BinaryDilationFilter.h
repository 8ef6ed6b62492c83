#pragma once

#include "MorphologyFilter.h"

// Binary dilation: a pixel becomes set when any element neighbour is set.
class BinaryDilationFilter : public MorphologyFilter
{
public:
    BinaryDilationFilter() = default;
    // A flat element of that size.
    explicit BinaryDilationFilter(float size) { setStructuringElement(true, size); }

    // area must not be empty; see MorphologyFilter.
    bool apply(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area) override
    {
        return runMorphology(input, output, area, Operation::BinaryDilation);
    }
    using MorphologyFilter::apply;
};
