/*
 * Reduces each window to the square root of populationVariance.
 */
#include "StdevFilterRB.h"

#include <cmath>

void StdevFilterRB::filterRow()
{
    reduceWindows([](float const* window, int32_t const* offsets, int n) {
        return std::sqrt(populationVariance(window, offsets, n));
    });
}
