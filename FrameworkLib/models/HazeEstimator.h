#pragma once

class AutoAnalysisTools;

// The haze (black) level of an analysis image in linear light: the smaller
// of a share of the linear mean and a share of the 0.1th percentile.
struct HazeEstimator
{
    bool run(AutoAnalysisTools& tools);

    AutoAnalysisTools* tools = nullptr;
    float meanFraction = 0.02f;
    float percentileFraction = 0.5f;
    float percentileLinear = 0.0f;
    float meanLinear = 0.0f;
    float hazeEstimate = 0.0f;
};
