#pragma once

// The settings of one camera denoise run, derived from the user's noise
// strengths; the run receives it by value.
struct NoiseReductionSettings
{
    float lumaStrength = 0.75f;
    float chromaStrength = 2.0f;
    int chromaWindow = 5;
    // Base-2 logarithm of the pyramid's extent at full resolution.
    int pyramidLevels = 5;
    float levelNoiseFactor = 1.2f;
    // The same for the luminance pass on the camera values. Its coarse levels
    // hold little of the sensor's noise (the growth divides the noise variance
    // the filter assumes there); a slower growth smooths them as if they held
    // more and flattens fine texture, the more the higher the ISO.
    float lumaLevelNoiseFactor = 3.0f;
    bool useZones = true;
    int lumaIterations = 1;
    int chromaIterations = 1;
    float smoothingStrength = 0.0f;
    int gradientWindow = 5;
    float gradientShaperXoffset = 3.0f;
    float gradientShaperWidth = 1.0f;
    float hotPixelStrength = 0.0f;
    float codeValuesPerStop = 1000.0f;
    float fineGrainStrength = 0.0f;
    float fineGrainRadius = 1.2f;
};
