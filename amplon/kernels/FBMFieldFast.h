#pragma once

#include "NoiseField.h"

namespace amplon {

// The grain's fractal field: four octaves of the lattice noise with the cubic
// fade, each at twice the frequency of the one before, shifted by fixed
// offsets and weighted 0.65 times the previous weight.
class FBMFieldFast : public NoiseField<float>
{
public:
    static constexpr int kOctaves = 4;
    static constexpr float kGain = 0.65f;

    FBMFieldFast(int seed, Vector2<float> const& cellSize, float amplitude) : NoiseField<float>(seed, cellSize, amplitude) {}

    // The unclamped octave sum at a pixel position.
    float OctaveSum(float px, float py) const
    {
        Vector2<float> p(px * frequency.x, py * frequency.y);
        float sum = 0.0f;
        for (int k = 0; k < kOctaves; ++k)
        {
            sum += kWeights[k] * FastNoise(Vector2<float>(p.x + kOffsets[k][0], p.y + kOffsets[k][1]));
            p = Vector2<float>(p.x * 2.0f, p.y * 2.0f);
        }
        return sum;
    }

    static constexpr float kWeights[kOctaves] = {0.56665075f, 0.36832297f, 0.23940991f, 0.15561645f};
    static constexpr float kOffsets[kOctaves][2] = {{0.0f, 0.0f}, {23.1f, 32.3f}, {57.5f, 69.2f}, {117.4f, 138.6f}};
};

} // namespace amplon
