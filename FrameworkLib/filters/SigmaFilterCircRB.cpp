/*
 * Rebuilds the offsets for each row, then has the inherited sigmaMeanRow() write it with the
 * current channel's sigma. Iteration counts below 2 become 1.
 */
#include "SigmaFilterCircRB.h"

#include <algorithm>

SigmaFilterCircRB::SigmaFilterCircRB(int iterations, float const sigmas[3], float diameter)
    : m_sigmas{sigmas[0], sigmas[1], sigmas[2]}, m_iterations(iterations < 2 ? 1 : iterations)
{
    setDiameter(diameter);
}

float SigmaFilterCircRB::sigma(int channel) const
{
    return m_sigmas[std::min(std::max(channel, 0), 2)];
}

void SigmaFilterCircRB::filterRow()
{
    buildOffsets();
    sigmaMeanRow(sigma(channel()), m_iterations);
}
