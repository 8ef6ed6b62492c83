#pragma once

#include "FloatTable.h"

// The normalised cumulative Gaussian over 0 .. mean + 3 sigma: 0 at 0,
// 1 at the end of the range.
class GaussianTable : public FloatTable
{
public:
    bool Init(int size);
    void fill();

    float mean = 0.0f;
    float sigma = 1.0f;
};
