#pragma once

#include "MorphologyFilterRB.h"

// Halo dilation: starting from the centre sample, the largest kernel weight
// at a position whose sample is above 0. With the unnormalised Gaussian of
// setGaussian and a 0/1 mask every set pixel grows a soft halo: a clear
// pixel gets the weight of its nearest set pixel in the window.
class DilationFilterRB : public MorphologyFilterRB
{
public:
    DilationFilterRB() = default;

    void filterRow() override;
};
