#pragma once

#include "SpatialFilterRB.h"

// The iterated sigma mean over an odd square box (3 for sizes below 4): the
// estimate starts at the centre sample and becomes, iterations times, the
// mean of the box's samples strictly within sigma of it. One sigma per
// channel for channels 0 to 2; higher channels use the third.
class SigmaFilterRB : public SpatialFilterRB
{
public:
    SigmaFilterRB(int size, int iterations, float const sigmas[3]);

    int size() const { return m_size; }
    int iterations() const { return m_iterations; }
    float sigma(int channel) const;
    void filterRow() override;

private:
    float m_sigmas[3];
    int m_iterations;
    int m_size;
};
