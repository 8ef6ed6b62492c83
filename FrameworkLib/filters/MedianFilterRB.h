#pragma once

#include "CircularFilterRB.h"

#include <vector>

// The lower median of the window's members (the centre sample without
// members), by Hoare's selection.
class MedianFilterRB : public CircularFilterRB
{
public:
    explicit MedianFilterRB(float diameter) { setDiameter(diameter); }

    // The k-th smallest of values[0 .. n - 1]; the values are reordered.
    static float select(float* values, int n, int k);
    void filterRow() override;

private:
    std::vector<float> m_scratch;
};
