#pragma once

#include <cstdint>

class NoiseFilter2D;

// The settings the zero-, black- and hot-pixel repairs read, in RLSE code
// values (cvPerStop per stop), with the camera noise model's per-channel
// variance tables (not owned) for the black-pixel gate.
struct PixelRepairSettings
{
    float hotPixelDelta_1x1 = 2.5f;
    float hotPixelDelta_3x3 = 2.5f;
    float hotPixelStrength = 0.0f;
    float hotPixelStrengthLow = 0.2f;
    float blackPixelAlpha = 3.0f;
    float blackPixelThreshold = 5000.0f;
    float blackPixelRatio = 5.0f;
    float blackPixelRelativeStrength = 2.0f;
    // Odd and at most 5: the median works in a fixed window of 25 samples.
    int zeroPixelWindow = 5;
    float zeroPixelThreshold = 9000.0f;
    float cvPerStop = 1000.0f;

    // Noise variance per code value, one table per channel, all of tableLength entries.
    float const* varianceTables[3] = {nullptr, nullptr, nullptr};
    int64_t tableLength = 0;

    // The pixel-repair settings and variance tables a noise filter holds.
    static PixelRepairSettings from(NoiseFilter2D const& filter);
};
