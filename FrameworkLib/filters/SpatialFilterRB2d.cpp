/*
 * Correlates the ring with the frame's two-dimensional kernel: filterRow clears the line, then
 * foldKernelRows adds the products one kernel row at a time.
 */
#include "SpatialFilterRB2d.h"

#include <algorithm>

void SpatialFilterRB2d::setLaplacian()
{
    const float kernel[9] = {-1.0f, -1.0f, -1.0f, -1.0f, 8.0f, -1.0f, -1.0f, -1.0f, -1.0f};
    replaceKernel(kernel, 3, 3, false);
}

void SpatialFilterRB2d::filterRow()
{
    // The fold only adds, and without a full kernel the row stays zero.
    std::fill(outputLine(), outputLine() + m_width, 0.0f);
    const int cols = m_cols;
    foldKernelRows([cols](float& sum, float const* window, float const* weights) {
        for (int c = 0; c < cols; ++c)
            sum += window[c] * weights[c];
    });
}
