#pragma once

#include "SpatialFilterRB.h"

// Two-dimensional correlation with the frame's kernel (not mirrored).
class SpatialFilterRB2d : public SpatialFilterRB
{
public:
    SpatialFilterRB2d() = default;

    // -1 everywhere and 8 in the centre of a 3 x 3 kernel.
    void setLaplacian();
    void filterRow() override;
};
