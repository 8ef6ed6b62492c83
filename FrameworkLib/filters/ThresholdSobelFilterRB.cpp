/*
 * Maps the squared Sobel magnitudes of a row to a soft mask, in place in the output line.
 */
#include "ThresholdSobelFilterRB.h"

#include <algorithm>

void ThresholdSobelFilterRB::setThresholds(float threshold, float width)
{
    m_highThreshold = threshold;
    m_thresholdWidth = std::max(0.0f, width);
    m_lowThreshold = std::max(0.0f, threshold - m_thresholdWidth);
}

void ThresholdSobelFilterRB::filterRow()
{
    float* line = outputLine();
    squaredMagnitudes(line);
    const float span = m_highThreshold - m_lowThreshold;
    const float scale = span > 0.0f ? 1.0f / span : 0.0f;
    // With threshold 0.5 and width 0.2 the low end is 0.3, so m = 0.4 gives 0.5.
    for (int i = 0; i < m_width; ++i) {
        const float m = line[i];
        if (m > m_highThreshold)
            line[i] = 1.0f;
        else if (m < m_lowThreshold || !(span > 0.0f))
            line[i] = 0.0f;
        else
            line[i] = (m - m_lowThreshold) * scale;
    }
}
