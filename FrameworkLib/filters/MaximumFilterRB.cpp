/*
 * Gives each window's largest member through reduceWindows, with a running maximum that starts at
 * -1e30.
 */
#include "MaximumFilterRB.h"

#include <algorithm>

void MaximumFilterRB::filterRow()
{
    reduceWindows([](float const* window, int32_t const* offsets, int n) {
        float result = -1e30f;
        for (int k = 0; k < n; ++k)
            result = std::max(result, window[offsets[k]]);
        return result;
    });
}
