/*
 * Overwrites each row's squared magnitudes with 1 above the squared threshold, else 0.
 */
#include "BinarySobelFilterRB.h"

void BinarySobelFilterRB::filterRow()
{
    float* line = outputLine();
    squaredMagnitudes(line);
    for (int i = 0; i < m_width; ++i)
        line[i] = line[i] > m_threshold ? 1.0f : 0.0f;
}
