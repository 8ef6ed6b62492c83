#pragma once

#include "BasicToneState.h"
#include "BlacksAndWhitesPoints.h"
#include "ExposureCurveCoefficients.h"

#include <memory>
#include <vector>

// The basic panel's tone parameter block: its tone record (soft clip,
// vibrance and saturation, gain tables, tone tables) and the further
// per-pixel parameters and curves that the sliders are folded into once per
// render. The pixel kernels, the split path and the GPU operation only read
// it while tasks run.
class BasicToneParameters : public BasicToneState
{
public:
    static constexpr int kLevels = kEntries;

    // The record as the stage creates it: identity soft clip, zero gains,
    // the exposure gain of -2 EV, and the given shares of the tone tables.
    BasicToneParameters(std::shared_ptr<std::vector<int>> forward, std::shared_ptr<std::vector<int>> inverse);
    // The same with the process-wide tone tables.
    BasicToneParameters();

    float clipLevel = 1.0f;
    float exposure = 0.0f;
    ExposureCurveCoefficients exposureCurve;
    float contrast = 0.0f;
    float high_scale = 0.0f;
    float cross_point = 0.0f;
    bool whitesBlacksActive = false;
    BlacksAndWhitesPoints whitesBlacksPoints;
};
