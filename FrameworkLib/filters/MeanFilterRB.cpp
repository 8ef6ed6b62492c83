/*
 * Averages each window through reduceWindows, dividing the members' float sum by their count.
 */
#include "MeanFilterRB.h"

void MeanFilterRB::filterRow()
{
    reduceWindows([](float const* window, int32_t const* offsets, int n) {
        float sum = 0.0f;
        for (int k = 0; k < n; ++k)
            sum += window[offsets[k]];
        return sum / float(n);
    });
}
