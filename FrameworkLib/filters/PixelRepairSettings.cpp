/*
 * Copies the repair thresholds and strengths out of a noise filter into a plain value; the
 * variance tables are passed on as pointers, so they must outlive the settings.
 */
#include "PixelRepairSettings.h"

#include "NoiseFilter2D.h"

PixelRepairSettings PixelRepairSettings::from(NoiseFilter2D const& filter)
{
    PixelRepairSettings s;
    s.hotPixelDelta_1x1 = filter.hotPixelDelta_1x1;
    s.hotPixelDelta_3x3 = filter.hotPixelDelta_3x3;
    s.hotPixelStrength = filter.hotPixelStrength;
    s.hotPixelStrengthLow = filter.hotPixelStrengthLow;
    s.blackPixelAlpha = filter.blackPixelAlpha;
    s.blackPixelThreshold = filter.blackPixelThreshold;
    s.blackPixelRatio = filter.blackPixelRatio;
    s.blackPixelRelativeStrength = filter.blackPixelRelativeStrength;
    s.zeroPixelWindow = filter.zeroPixelWindow;
    s.zeroPixelThreshold = filter.zeroPixelThreshold;
    s.cvPerStop = filter.cvPerStop;
    // The filter's tables all hold one entry per 16-bit level.
    for (int c = 0; c < 3; ++c)
        s.varianceTables[c] = filter.varianceTables[c];
    // Channel 0 alone decides the length: without its table it is 0, even if another channel has
    // one.
    s.tableLength = filter.varianceTables[0] ? 65536 : 0;
    return s;
}
