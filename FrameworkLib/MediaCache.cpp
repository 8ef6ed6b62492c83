/*
 * Scales an image's bounds by one factor taken from its shorter side.
 */
#include "MediaCache.h"

#include <algorithm>
#include <cmath>

IntRect MediaCache::analysisRect(int pixelWidth, int pixelHeight)
{
    const int shorter = std::min(pixelWidth, pixelHeight);
    if (shorter <= 0)
        return IntRect();
    const float factor = float(double(kAnalysisShortSide) / double(shorter));
    if (factor >= 1.0f)
        return IntRect(0, 0, pixelWidth, pixelHeight);
    // A 6000 by 4000 image has the factor 0.05 and gives 300 by 200; rounding up keeps a very thin
    // side at 1 or more.
    return IntRect(0, 0, int(std::ceil(pixelWidth * factor)), int(std::ceil(pixelHeight * factor)));
}
