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

    // The octave sums of count pixels of row y from column x0 on, into out:
    // the same values as OctaveSum, with what depends only on the row worked
    // out once per row.
    void OctaveSumRow(int y, int x0, int count, float* out) const
    {
        struct RowOctave
        {
            int cj0, cj1;
            float fy, fy1, sy, sy1;
        } rows[kOctaves];
        float py = float(y) * frequency.y;
        for (int k = 0; k < kOctaves; ++k)
        {
            float const p = py + kOffsets[k][1];
            int const j = Floor(p);
            RowOctave& r = rows[k];
            r.fy = p - float(j);
            r.fy1 = r.fy - 1.0f;
            r.sy = r.fy * r.fy * (3.0f - 2.0f * r.fy);
            r.sy1 = 1.0f - r.sy;
            r.cj0 = j & (kPermutationSize - 1);
            r.cj1 = (j + 1) & (kPermutationSize - 1);
            py = py * 2.0f;
        }
        for (int n = 0; n < count; ++n)
        {
            float px = float(x0 + n) * frequency.x;
            float sum = 0.0f;
            for (int k = 0; k < kOctaves; ++k)
            {
                RowOctave const& r = rows[k];
                float const p = px + kOffsets[k][0];
                int const i = Floor(p);
                float const fx = p - float(i);
                float const sx = fx * fx * (3.0f - 2.0f * fx);
                int const pi0 = permutation[i & (kPermutationSize - 1)];
                int const pi1 = permutation[(i + 1) & (kPermutationSize - 1)];
                auto corner = [this](int index, float dx, float dy) {
                    float const* t = table + hashedIndex[index];
                    return (0.5f * t[0] + t[1] * dx) + t[2] * dy;
                };
                float const v00 = corner(pi0 ^ r.cj0, fx, r.fy);
                float const v10 = corner(pi1 ^ r.cj0, fx - 1.0f, r.fy);
                float const v01 = corner(pi0 ^ r.cj1, fx, r.fy1);
                float const v11 = corner(pi1 ^ r.cj1, fx - 1.0f, r.fy1);
                float const sx1 = 1.0f - sx;
                sum += kWeights[k] * ((((sx1 * r.sy1 * v00 + sx * r.sy1 * v10) + sx1 * r.sy * v01) + sx * r.sy * v11));
                px = px * 2.0f;
            }
            out[n] = sum;
        }
    }

    static constexpr float kWeights[kOctaves] = {0.56665075f, 0.36832297f, 0.23940991f, 0.15561645f};
    static constexpr float kOffsets[kOctaves][2] = {{0.0f, 0.0f}, {23.1f, 32.3f}, {57.5f, 69.2f}, {117.4f, 138.6f}};
};

} // namespace amplon
