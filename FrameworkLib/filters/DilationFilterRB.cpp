/*
 * Starts each output pixel at its centre value and raises it to the largest weight lying over a
 * positive sample.
 */
#include "DilationFilterRB.h"

#include <algorithm>

void DilationFilterRB::filterRow()
{
    std::copy(centreRow(), centreRow() + m_width, outputLine());
    const int cols = m_cols;
    foldKernelRows([cols](float& result, float const* window, float const* weights) {
        for (int c = 0; c < cols; ++c)
            if (window[c] > 0.0f && weights[c] > result)
                result = weights[c];
    });
}
