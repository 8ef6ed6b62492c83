#pragma once

// What the clarity set-up hands the GPU engine instead of processing pixels.
struct LocalContrastGpuValues
{
    float gradientScale = 0.0f;  // spatialSigma / rangeSigma
    float decayRate = 0.0f;      // sqrt(2) / the first iteration's sigma
    float strength = 0.0f;       // the detail multiplier
};
