#pragma once

// The settings of one gradient-pyramid denoise run.
struct DenoiseParameters
{
    float lumaAmount = 0.0f;       // 0..100; 0 or less: no luma step
    float chromaAmount = 0.0f;     // 0..100; 0 or less: no chroma step
    int levels = 6;                // iterations of the smoothing, held to 1..11
    float lumaDetail = 50.0f;      // 5..95: how much fine luma detail is kept
    float chromaStrength = 25.0f;  // 1..99: how strongly the chroma is smoothed
    float reserved = 0.0f;
};
