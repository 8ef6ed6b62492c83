/*
 * Sets an all-ones square kernel as the window; each row then rebuilds the offsets and runs the
 * inherited sigma mean.
 */
#include "SigmaFilterRB.h"

#include <algorithm>
#include <vector>

SigmaFilterRB::SigmaFilterRB(int size, int iterations, float const sigmas[3])
    : m_sigmas{sigmas[0], sigmas[1], sigmas[2]}, m_iterations(iterations < 2 ? 1 : iterations),
      m_size((size >= 4 ? size : 3) | 1)
{
    const std::vector<float> ones(size_t(m_size) * size_t(m_size), 1.0f);
    replaceKernel(ones.data(), m_size, m_size, false);
}

float SigmaFilterRB::sigma(int channel) const
{
    return m_sigmas[std::min(std::max(channel, 0), 2)];
}

void SigmaFilterRB::filterRow()
{
    buildOffsets();
    sigmaMeanRow(sigma(channel()), m_iterations);
}
