#pragma once

#include "SpatialFilterRB.h"

#include <vector>

// A separable filter over the ring: every ring row is filtered horizontally
// once, when it enters, and each output row is the vertical kernel applied
// down the centre columns of the filtered rows.
class SeparableFilterRB : public SpatialFilterRB
{
public:
    SeparableFilterRB() = default;

    // Both kernels (odd sizes); rows from the vertical, cols from the
    // horizontal one. False, with both unchanged, when either is refused.
    bool setKernels(float const* vertical, int nv, float const* horizontal, int nh, bool normalize);

    // The horizontal pass on the ring row of table entry index: results into
    // positions cols/2 .. cols/2 + width - 1; its border positions keep their
    // unfiltered values.
    void filterRowHorizontally(int index);
    // The horizontal pass on entries 0 .. currentSlot - 1: once, when another
    // filter has filled the ring with unfiltered rows.
    void filterRowsHorizontally();

    bool prime(int channel) override;
    void filterRow() override;

private:
    std::vector<float> m_scratch;
};
