#pragma once

#include "IntRect.h"

// One strip of the statistics when only the sampled pixels are converted:
// where its samples lie in the image of samples, the strip of the source
// they were taken from, and where the source strip's top-left block lies in
// that image at full resolution (empty when the strip is too small for the
// block's noise and gradient measures).
struct StatisticsStrip
{
    IntRect samples;
    IntRect source;
    IntRect block;
};
