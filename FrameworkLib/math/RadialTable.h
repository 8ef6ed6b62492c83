#pragma once

#include <vector>

// A function of the radius sampled uniformly from r0 to r1.
struct RadialTable
{
    float r0 = 0;
    float r1 = 0;
    float invRadius = 0;
    std::vector<float> values;
};
