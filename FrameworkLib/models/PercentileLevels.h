#pragma once

class BFImageBuffer;

// Fifteen percentile levels of an analysis image's LCC luminance in RLSE
// code values, the mean RLSE code and the shares of clipped and dark pixels.
struct PercentileLevels
{
    static constexpr int kCount = 15;

    // From the RLSE image and its LCC form (one area); levels the scan does
    // not reach take the maximum.
    bool compute(BFImageBuffer const& input, BFImageBuffer const& lcc);
    void offset(float x);

    float percentileLevels[kCount] = {};
    float meanCode = 0.0f;
    float clippedFraction = 0.0f;
    float clipThreshold = 0.0f;
    float clipMargin = 0.1f;
    float darkFraction = 0.0f;
    float darkThreshold = 0.0f;
    float darkMargin = 0.25f;
    float fractions[kCount] = {0.0f, 0.001f, 0.01f, 0.025f, 0.05f, 0.1f, 0.25f, 0.5f,
                               0.75f, 0.9f, 0.95f, 0.975f, 0.99f, 0.999f, 1.0f};
    float workLevels[kCount] = {};
};
