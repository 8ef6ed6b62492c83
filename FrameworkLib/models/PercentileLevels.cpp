/*
 * Scans an image once to fill a luminance histogram, the channel sum and the clipped and dark
 * counts, then walks the histogram upwards to turn the fixed shares into code values. The margins
 * and fractions are inputs; the other fields are results, and offset shifts the levels and mean
 * afterwards without a new scan.
 */
#include "PercentileLevels.h"

#include "BFImageBuffer.h"
#include "ColorSpaceConversion.h"

#include <algorithm>
#include <vector>

bool PercentileLevels::compute(BFImageBuffer const& input, BFImageBuffer const& lcc)
{
    float const s = ColorSpaceConversion::RLSE_codes_per_stop;
    // With the default margins, clipping starts 0.9 stops above white and dark ends 0.25 stops
    // above the low code.
    clipThreshold = ColorSpaceConversion::RLSE_code_white - clipMargin * s + s;
    darkThreshold = darkMargin * s + ColorSpaceConversion::RLSE_code_low;
    int const bins = int(ColorSpaceConversion::RLSE_code_top) + 1;
    std::vector<double> histogram(size_t(bins), 0.0);
    double sum = 0.0, clipped = 0.0, dark = 0.0, pixels = 0.0;
    IntRect const area = lcc.area;
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
        {
            // Both images are read at the coordinates of the lcc area, so input must cover it.
            float const* p = TypedSample<float>(input, x, y, 0);
            float const L = *TypedSample<float>(lcc, x, y, 0);
            sum += double(p[0]) + p[1] + p[2];
            // One channel at the threshold is enough, and a pixel counts once however many
            // channels reach it.
            if (p[0] >= clipThreshold || p[1] >= clipThreshold || p[2] >= clipThreshold)
                clipped += 1.0;
            if (p[0] <= darkThreshold || p[1] <= darkThreshold || p[2] <= darkThreshold)
                dark += 1.0;
            // Codes at or below zero go to the first bin and those past the top to the last, so
            // every pixel is counted.
            int bin = L > 0.0f ? (L < float(bins) ? int(L) : bins - 1) : 0;
            histogram[size_t(std::min(bin, bins - 1))] += 1.0;
            pixels += 1.0;
        }
    double const areaPixels = double(area.Width()) * double(area.Height());
    darkFraction = areaPixels > 0.0 ? float(dark / areaPixels) : 0.0f;
    clippedFraction = areaPixels > 0.0 ? float(clipped / areaPixels) : 0.0f;
    meanCode = pixels > 0.0 ? float(sum / (3.0 * pixels)) : 0.0f;

    double below = 0.0;  // pixels in the bins under the current one
    int j = 0, last = 0;
    for (int bin = 0; bin < bins && j < kCount; ++bin)
    {
        double const here = histogram[size_t(bin)];
        // Skipping the empty bins at the start puts the level for share 0 on the first occupied
        // bin instead of bin 0.
        if (j == 0 && below + here == 0.0)
            continue;
        // Compares the pixels strictly under this bin, before its own are added. At most one level
        // is taken per bin, so levels rise strictly within this loop.
        if (pixels > 0.0 && below / pixels >= double(fractions[j]))
            workLevels[j++] = float(bin);
        if (here > 0.0)
            last = bin;
        below += here;
    }
    // Levels no bin reached (the top shares) are the maximum.
    for (; j < kCount; ++j)
        workLevels[j] = float(last);
    std::copy(workLevels, workLevels + kCount, percentileLevels);
    return true;
}

void PercentileLevels::offset(float x)
{
    for (int k = 0; k < kCount; ++k)
    {
        percentileLevels[k] += x;
        workLevels[k] += x;
    }
    meanCode += x;
}
