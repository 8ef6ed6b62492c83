/*
 * Keeps the ring rows horizontally filtered in place, so that each output row costs one horizontal
 * pass on the newest row plus a weighted sum down the rows. prime() has the base class fill the
 * ring and then filters the rows already in it; after that, filterRow() filters the row at
 * m_currentSlot before combining all m_rows. A ring row must pass through the horizontal step
 * exactly once, since a second pass would blur it again.
 */
#include "SeparableFilterRB.h"

#include <algorithm>

bool SeparableFilterRB::setKernels(float const* vertical, int nv, float const* horizontal, int nh,
                                   bool normalizeValues)
{
    // The vertical setter runs first, so its state is saved for undoing it if the horizontal
    // kernel is refused.
    const std::vector<float> oldVertical = m_vertical;
    const int oldRows = m_rows;
    const int oldSlot = m_currentSlot;
    if (!setVerticalKernel(vertical, nv, normalizeValues))
        return false;
    if (!setHorizontalKernel(horizontal, nh, normalizeValues)) {
        m_vertical = oldVertical;
        m_rows = oldRows;
        m_currentSlot = oldSlot;
        return false;
    }
    return true;
}

void SeparableFilterRB::filterRowHorizontally(int index)
{
    float* ring = row(index);
    if (!ring)
        return;
    // Sums go to scratch because later positions still read the unfiltered ring samples.
    m_scratch.resize(size_t(m_width));
    float* out = m_scratch.data();
    if (m_horizontal.size() < size_t(m_cols)) {
        std::fill(m_scratch.begin(), m_scratch.end(), 0.0f);
    } else {
        float const* weights = m_horizontal.data();
        for (int i = 0; i < m_width; ++i) {
            float sum = 0.0f;
            for (int c = 0; c < m_cols; ++c)
                sum += ring[i + c] * weights[c];
            out[i] = sum;
        }
    }
    // With five columns, the sum over ring[0..4] lands on ring[2], its centre.
    std::copy(out, out + m_width, ring + m_cols / 2);
}

void SeparableFilterRB::filterRowsHorizontally()
{
    for (int r = 0; r < m_currentSlot; ++r)
        filterRowHorizontally(r);
}

bool SeparableFilterRB::prime(int channel)
{
    if (!SpatialFilterRB::prime(channel))
        return false;
    filterRowsHorizontally();
    return true;
}

void SeparableFilterRB::filterRow()
{
    filterRowHorizontally(m_currentSlot);
    float* line = outputLine();
    const int centre = m_cols / 2;
    if (m_vertical.size() < size_t(m_rows)) {
        std::fill(line, line + m_width, 0.0f);
        return;
    }
    for (int i = 0; i < m_width; ++i)
        line[i] = 0.0f;
    for (int r = 0; r < m_rows; ++r) {
        float const* ring = row(r) + centre;
        const float w = m_vertical[size_t(r)];
        for (int i = 0; i < m_width; ++i)
            line[i] += ring[i] * w;
    }
}
