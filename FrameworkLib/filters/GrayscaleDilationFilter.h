#pragma once

#include "MorphologyFilter.h"

// Grey-scale dilation: the weighted maximum over the element.
class GrayscaleDilationFilter : public MorphologyFilter
{
public:
    GrayscaleDilationFilter() = default;

    // area must not be empty; see MorphologyFilter.
    bool apply(BFImageBuffer const& input, BFImageBuffer& output, IntRect const& area) override
    {
        return runMorphology(input, output, area, Operation::GrayscaleDilation);
    }
    using MorphologyFilter::apply;
};
