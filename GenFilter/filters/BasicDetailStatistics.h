#pragma once

#include <array>

// The measurements of the basic-and-detail stage's working image, on the
// gamma-1.8 encoded luminance (the largest channel through the tone curve).
struct BasicDetailStatistics
{
    static constexpr std::array<float, 15> kLevels = {0.005f, 0.05f, 0.1f, 0.2f, 0.25f, 0.3f, 0.4f, 0.5f,
                                                      0.6f,   0.7f,  0.75f, 0.8f, 0.9f,  0.95f, 0.995f};

    float minimum = 0.0f;
    std::array<float, 15> percentiles = kLevels;
    float maximum = 1.0f;
    float mean = 0.0f;
    float geometricMean = 0.0f;
};
