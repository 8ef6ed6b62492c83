#pragma once

#include "CircularFilterRB.h"

// The iterated sigma mean over a disc: the estimate starts at the centre
// sample and becomes, iterations times, the mean of the members strictly
// within sigma of it. One sigma per channel for channels 0 to 2; higher
// channels use the third.
class SigmaFilterCircRB : public CircularFilterRB
{
public:
    SigmaFilterCircRB(int iterations, float const sigmas[3], float diameter);

    int iterations() const { return m_iterations; }
    float sigma(int channel) const;
    void filterRow() override;

private:
    float m_sigmas[3];
    int m_iterations;
};
