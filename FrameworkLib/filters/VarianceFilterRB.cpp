/*
 * Hands populationVariance to reduceWindows as the reduction for each window.
 */
#include "VarianceFilterRB.h"

void VarianceFilterRB::filterRow()
{
    reduceWindows(populationVariance);
}
