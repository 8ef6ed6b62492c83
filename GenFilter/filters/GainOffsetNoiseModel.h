#pragma once

// Two-parameter sensor noise model: the standard deviation at a signal level l
// in [0, 1] is sqrt(gain l + offset).
struct GainOffsetNoiseModel
{
    float gain = 0.0f;
    float offset = 0.0f;
};
