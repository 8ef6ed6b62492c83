/*
 * Converts two code levels to linear light and keeps the smaller share: mean 0.2 and percentile
 * 0.006 give a haze of 0.003.
 */
#include "HazeEstimator.h"

#include "AutoAnalysisTools.h"
#include "ColorSpaceConversion.h"

#include <algorithm>

bool HazeEstimator::run(AutoAnalysisTools& tools_)
{
    tools = &tools_;
    percentileLinear = ColorSpaceConversion::RLSEToCameraValue(tools->levels.percentileLevels[1]);
    meanLinear = ColorSpaceConversion::RLSEToCameraValue(tools->levels.meanCode);
    hazeEstimate = std::min(meanFraction, percentileLinear / meanLinear * percentileFraction) * meanLinear;
    return true;
}
