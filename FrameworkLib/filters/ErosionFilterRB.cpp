/*
 * Starts the output row at 1e30, which also caps the result, and lowers it to the smallest
 * weighted sample through foldKernelRows.
 */
#include "ErosionFilterRB.h"

#include <algorithm>

void ErosionFilterRB::filterRow()
{
    std::fill(outputLine(), outputLine() + m_width, 1e30f);
    const int cols = m_cols;
    foldKernelRows([cols](float& result, float const* window, float const* weights) {
        for (int c = 0; c < cols; ++c)
            result = std::min(result, window[c] * weights[c]);
    });
}
