#pragma once

// The settings of one noise-reduction run, in the order the detail step
// fills them.
struct DenoiseYuvSettings
{
    float luminanceStrength = 0.0f;  // 0..100
    float chromaStrength = 0.0f;     // 0..100
    int passes = 6;                  // the detail step always passes 6
    float detail = 50.0f;            // 5..95: how much fine luminance detail is kept
    float smooth = 25.0f;            // 1..99: the spatial reach of the luminance smoothing
};
