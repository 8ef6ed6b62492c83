#pragma once

#include "BFImageBuffer.h"

// Repeating fine texture (rings, stripes) loses detail in the pyramid passes,
// yet its copies lie a few pixels apart. This step finds them: 3 x 3 patches
// of the denoised picture's luminance are compared over a 7 x 7 search,
// normalised by the camera noise at the patch, and the noisy input at the
// similar patches is averaged with the denoised pixel counted as several
// samples. Only the luminance of that average is taken, so the colour of the
// denoised picture stays. Three-channel 16-bit or float rasters of one area.
class PatchSimilarityBlend
{
public:
    // Variance of a sample of value v: v * perValue + floor.
    PatchSimilarityBlend(float perValue, float floor)
        : variancePerValue(perValue)
        , varianceFloor(floor)
    {
    }

    // Writes into denoised; false (nothing written) for unlike rasters.
    bool apply(BFImageBuffer const& noisy, BFImageBuffer& denoised, int maxValue, int threads) const;

    int searchRadius = 3;
    // The denoised pixel weighs as this many matching samples.
    float selfWeight = 1.0f;
    // Normalised patch distance a match may have before its weight falls,
    // and the scale of the fall.
    float distanceBias = 0.5f;
    float distanceScale = 0.6f;

private:
    float variancePerValue;
    float varianceFloor;
};
