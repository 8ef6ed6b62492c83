#pragma once

#include "IntRect.h"

// One strip of the statistics when only the sampled pixels are converted:
// where its samples lie in the image of samples, and the strip of the source
// they were taken from.
struct StatisticsStrip
{
    IntRect samples;
    IntRect source;
};
