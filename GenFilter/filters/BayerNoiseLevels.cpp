/*
 * Measures one noise level for each colour over a corner crop of the mosaic and hands back all
 * three together, once the checks on pattern and sample size have passed.
 */
#include "BayerNoiseLevels.h"

#include "BFImageBuffer.h"
#include "CfaPlanes.h"

void EstimateBayerNoiseLevels(DemosaicOptions const&,
                              BFImageBuffer const& mosaic,
                              CfaPattern pattern,
                              float& red,
                              float& green,
                              float& blue)
{
    size_t const n = pattern.size();
    if ((n != 2 && n != 4) || !IsSquareCfaPattern(pattern) || mosaic.bytesPerSample != 2)
        return;
    // Both green codes must be one before the greens are counted and measured; the pattern is a
    // local copy.
    for (auto& row : pattern)
        for (size_t j = 0; j < n; ++j)
            if (row[j] == 3)
                row[j] = 1;
    int const greens = (pattern[0][0] == 1) + (pattern[0][1] == 1) + (pattern[1][0] == 1) + (pattern[1][1] == 1);
    if (greens != 2)
        return;

    IntRect crop(mosaic.area.left, mosaic.area.top, mosaic.area.left + 400, mosaic.area.top + 400);
    crop.Intersect(mosaic.area);
    // Only read, so a view of the crop serves as well as a copy.
    BFImageBuffer const view(mosaic, crop);
    float g = 0.0f, r = 0.0f, b = 0.0f;
    // Radius 6 gives the 13 x 13 neighbourhood, and the last argument is the share left above the
    // level: 0.03 for 97 %.
    CfaChannelNoise(view, 1, pattern, 6, g, 0.03f);
    CfaChannelNoise(view, 0, pattern, 6, r, 0.2f);
    CfaChannelNoise(view, 2, pattern, 6, b, 0.1f);
    red = r;
    green = g;
    blue = b;
}
