/*
 * Hands reduceWindows a linear scan that keeps the smallest sample among a window's offsets.
 */
#include "MinimumFilterRB.h"

#include <algorithm>

void MinimumFilterRB::filterRow()
{
    reduceWindows([](float const* window, int32_t const* offsets, int n) {
        float result = 1e30f;
        for (int k = 0; k < n; ++k)
            result = std::min(result, window[offsets[k]]);
        return result;
    });
}
