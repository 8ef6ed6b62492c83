#pragma once

#include "SobelFilterRB.h"

// 1 where the Sobel magnitude exceeds a threshold, else 0.
class BinarySobelFilterRB : public SobelFilterRB
{
public:
    explicit BinarySobelFilterRB(float threshold) : m_threshold(threshold * threshold) {}

    // The squared magnitude a pixel must exceed.
    float threshold() const { return m_threshold; }
    void filterRow() override;

private:
    float m_threshold;
};
