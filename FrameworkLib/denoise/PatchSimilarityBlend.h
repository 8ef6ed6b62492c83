#pragma once

#include "BFImageBuffer.h"

#include <memory>
#include <vector>

// Repeating fine texture (rings, stripes) loses detail in the pyramid passes,
// yet its copies lie a few pixels apart. This step finds them: 3 x 3 patches
// of the denoised picture's luminance are compared over a 7 x 7 search,
// normalised by the camera noise at the patch, and the noisy input at the
// similar patches is averaged with the denoised pixel (of selfWeight
// samples). Only the luminance of that average is taken, so the colour of the
// denoised picture stays. Three-channel 16-bit or float rasters of one area.
class PatchSimilarityBlend
{
public:
    // Variance of a sample of value v: v * perValue + floor.
    PatchSimilarityBlend(float perValue, float floor);
    ~PatchSimilarityBlend();

    // Whether the step takes the raster: three 16-bit or float channels.
    static bool fits(BFImageBuffer const& image);
    // The noisy input's luminance, kept for apply (the raster itself is not
    // needed); false for rasters other than three 16-bit or float channels.
    bool keepInput(BFImageBuffer const& noisy, int threads);
    // Writes into denoised, which must have the kept input's area; false
    // (nothing written) otherwise. The kept input is let go either way.
    bool apply(BFImageBuffer& denoised, int maxValue, int threads);

    int searchRadius = 3;
    // The denoised pixel weighs as this many matching samples.
    float selfWeight = 1.0f;
    // Normalised patch distance a match may have before its weight falls,
    // and the scale of the fall.
    float distanceBias = 0.5f;
    float distanceScale = 0.6f;

    struct PaddedPlane;

private:
    std::unique_ptr<PaddedPlane> input;
    IntRect inputArea;
    int inputRadius = 1;
    float variancePerValue;
    float varianceFloor;
};
