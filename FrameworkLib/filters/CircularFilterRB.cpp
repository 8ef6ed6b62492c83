/*
 * Turns a diameter into a 0/1 mask, and the mask into the list of window offsets that a row
 * reduction visits. The offsets come from the kernel and the current row layout, so a new diameter
 * takes effect at the next buildOffsets.
 */
#include "CircularFilterRB.h"

#include <vector>

void CircularFilterRB::setDiameter(float d)
{
    // The side is odd so that the disc has a centre sample: d = 4 gives n = 5, b = 2 and r2 = 4,
    // which admits 13 positions.
    const int n = d >= 1.0f ? int(d) | 1 : 1;
    const float b = float(n / 2);
    const float r2 = (0.5f * d) * (0.5f * d);
    std::vector<float> mask(size_t(n) * size_t(n));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const float dx = float(x) - b;
            const float dy = float(y) - b;
            mask[size_t(y * n + x)] = dx * dx + dy * dy <= r2 ? 1.0f : 0.0f;
        }
    replaceKernel(mask.data(), n, n, false);
    m_diameter = d;
}

void CircularFilterRB::buildOffsets()
{
    int32_t* table = offsetTable();
    if (!table || !row(0) || m_kernel.size() < size_t(m_rows) * size_t(m_cols)) {
        setOffsetCount(0);
        return;
    }
    int n = 0;
    for (int r = 0; r < m_rows; ++r)
        for (int c = 0; c < m_cols; ++c)
            if (m_kernel[size_t(r * m_cols + c)] > 0.0f)
                table[n++] = offsetOf(r, c);
    setOffsetCount(n);
}

float CircularFilterRB::populationVariance(float const* window, int32_t const* offsets, int n)
{
    float s1 = 0.0f;
    float s2 = 0.0f;
    for (int k = 0; k < n; ++k) {
        const float x = window[offsets[k]];
        s1 += x;
        s2 += x * x;
    }
    const float mean = s1 / float(n);
    const float variance = s2 / float(n) - mean * mean;
    // With n = 0 both quotients are NaN, which this comparison lets through.
    return variance < 0.0f ? 0.0f : variance;
}
