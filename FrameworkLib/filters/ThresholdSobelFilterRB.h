#pragma once

#include "SobelFilterRB.h"

// A soft edge mask from the squared Sobel magnitude m: 1 above the high
// threshold, 0 below the low one, a linear ramp between. A ramp of width 0
// is a step: 1 above the threshold, 0 at or below it. Before setThresholds
// both thresholds are 0.
class ThresholdSobelFilterRB : public SobelFilterRB
{
public:
    ThresholdSobelFilterRB() = default;

    // Both in squared-magnitude units: high = threshold, low = threshold -
    // max(0, width), at least 0.
    void setThresholds(float threshold, float width);
    float highThreshold() const { return m_highThreshold; }
    float lowThreshold() const { return m_lowThreshold; }
    float thresholdWidth() const { return m_thresholdWidth; }

    void filterRow() override;

private:
    float m_highThreshold = 0.0f;
    float m_thresholdWidth = 0.0f;
    float m_lowThreshold = 0.0f;
};
