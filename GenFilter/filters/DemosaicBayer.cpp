/*
 * Checks and dispatches the CPU Bayer demosaic, and holds its simplest method. DemosaicBayer
 * rejects a buffer or pattern it cannot handle before any sample changes, encodes the samples if
 * asked, runs the chosen method on the same buffer and decodes again once that method reports
 * success. Most methods work directly on the buffer, while 8 and 9 go through a floating work
 * image that is stored back on success.
 */
#include "DemosaicBayer.h"

#include "BFImageBuffer.h"
#include "BayerAmaze.h"
#include "BayerBasicMethods.h"
#include "BayerCrossBilateral.h"
#include "BayerHomogeneity.h"
#include "BayerKernelMethods.h"
#include "BayerLmmse.h"
#include "BayerLumaChroma.h"
#include "CfaWorkImage.h"
#include "DemosaicCurveWrap.h"
#include "DemosaicSupport.h"
#include "WrapIndex.h"

bool DemosaicBayerMethod0(BFImageBuffer& buffer, CfaPattern pattern)
{
    int const n = int(pattern.size());
    IntRect const& a = buffer.area;
    for (int y = a.top; y + 1 < a.bottom; y += 2)
        for (int x = a.left; x + 1 < a.right; x += 2)
        {
            // The four pixels in reading order: k / 2 is the row and k % 2 the column, so k = 2 is
            // the pixel at (x, y + 1). The same numbering is used for colour below.
            uint16_t* cell[4] = {TypedSample<uint16_t>(buffer, x, y, 0), TypedSample<uint16_t>(buffer, x + 1, y, 0),
                                 TypedSample<uint16_t>(buffer, x, y + 1, 0),
                                 TypedSample<uint16_t>(buffer, x + 1, y + 1, 0)};
            int colour[4];
            int red = -1, blue = -1, green = 0;
            uint32_t greenSum = 0;
            for (int k = 0; k < 4; ++k)
            {
                // The pattern is indexed by absolute image coordinates, not by the offset inside
                // the buffer, so a block starting at an odd column still gets its true colours.
                colour[k] = pattern[size_t(WrapIndex(y + k / 2, n))][size_t(WrapIndex(x + k % 2, n))];
                if (colour[k] == 0)
                    red = k;
                else if (colour[k] == 2)
                    blue = k;
                else if (colour[k] == 1)
                {
                    greenSum += cell[k][1];
                    ++green;
                }
            }
            // Only a cell with a red, a blue and exactly two greens is filled. Code 3 counts as no
            // colour here, so a direct caller must have turned second greens into 1 first.
            if (red < 0 || blue < 0 || green != 2)
                continue;
            uint16_t const r = cell[red][0];
            uint16_t const b = cell[blue][2];
            uint16_t const g = uint16_t(greenSum / 2);
            // Green pixels keep their own sample. With greens of 100 and 103 the red and blue
            // pixels get 203 / 2 = 101, while the two green pixels stay at 100 and 103.
            for (int k = 0; k < 4; ++k)
            {
                cell[k][0] = r;
                cell[k][2] = b;
                if (colour[k] != 1)
                    cell[k][1] = g;
            }
        }
    return true;
}

bool DemosaicBayer(DemosaicOptions const& options, BFImageBuffer& buffer, CfaPattern pattern, int32_t method,
                   bool applyCurve)
{
    if (buffer.bytesPerSample != 2 || !NormaliseBayerPattern(pattern))
        return false;
    int32_t const chosen = (method >= 0 && method <= 12) ? method : 2;
    if (applyCurve)
        EncodeForDemosaic(buffer);
    bool ok = false;
    CfaPattern copy = pattern;
    switch (chosen)
    {
    case 0: ok = DemosaicBayerMethod0(buffer, copy); break;
    case 1: ok = DemosaicBayerMethod1(buffer, copy); break;
    case 2: ok = DemosaicBayerMethod2(options, buffer, copy); break;
    case 3: ok = DemosaicBayerHomogeneity(options, buffer, copy, true, 2, 0.8f); break;
    case 4: ok = DemosaicBayerWindowedSinc(buffer, copy, 3, 0.5f); break;
    case 5: ok = DemosaicBayerKernel7(buffer, copy, 0.3f, 0.2f); break;
    case 6: ok = DemosaicBayerBlockLinear(buffer, copy); break;
    case 7: ok = DemosaicBayerMethod7(buffer, copy, 0.1f); break;
    case 10:
        // Both passes work on the same buffer, so the one with 0 runs on what the one with 1 has
        // left. Their order matters, and success is assumed, not reported by them.
        DemosaicBayerMethod10Pass(buffer, 1, copy);
        DemosaicBayerMethod10Pass(buffer, 0, pattern);
        ok = true;
        break;
    case 8:
    case 9: {
        CfaWorkImage work;
        work.load(buffer, copy);
        ok = !work.failed && (chosen == 8 ? DemosaicBayerLmmse(work, false) : DemosaicBayerAmaze(work));
        if (ok)
            work.store(buffer);
        work.release();
        break;
    }
    case 11: ok = DemosaicBayerCrossBilateral(buffer, copy); break;
    // Since chosen lies within 0 to 12, only method 12 arrives here.
    default: ok = DemosaicBayerLumaChromaTiled(buffer, copy); break;
    }
    if (ok && applyCurve)
        DecodeAfterDemosaic(buffer);
    return ok;
}
