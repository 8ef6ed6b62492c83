#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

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
    // out once per row: per octave the table entry of every lattice column
    // on the row's two lattice rows, and the products of the entries with
    // the row's offsets. A pixel then takes four entries by one look-up each.
    void OctaveSumRow(int y, int x0, int count, float* out) const
    {
        if (count <= 0)
            return;
        constexpr int kMask = kPermutationSize - 1;
        struct RowOctave
        {
            float fy, fy1, sy, sy1;
            // Offset into the table of lattice column m (mod 4096) on the cell's upper and lower row.
            uint8_t upper[kPermutationSize], lower[kPermutationSize];
            // table[h + 2] times the offsets from the upper and lower row.
            float upperY[kLatticeSize], lowerY[kLatticeSize];
        };
        std::unique_ptr<RowOctave[]> const rows(new RowOctave[kOctaves]);
        float half[kLatticeSize], slope[kLatticeSize];
        for (int h = 0; h < kLatticeSize; ++h)
        {
            half[h] = 0.5f * table[h];
            slope[h] = table[h + 1];
        }
        float py = float(y) * frequency.y;
        float pxFirst = float(x0) * frequency.x, pxLast = float(x0 + count - 1) * frequency.x;
        for (int k = 0; k < kOctaves; ++k)
        {
            float const p = py + kOffsets[k][1];
            int const j = Floor(p);
            RowOctave& r = rows[size_t(k)];
            r.fy = p - float(j);
            r.fy1 = r.fy - 1.0f;
            r.sy = r.fy * r.fy * (3.0f - 2.0f * r.fy);
            r.sy1 = 1.0f - r.sy;
            int const cj0 = j & kMask, cj1 = (j + 1) & kMask;
            for (int h = 0; h < kLatticeSize; ++h)
            {
                r.upperY[h] = table[h + 2] * r.fy;
                r.lowerY[h] = table[h + 2] * r.fy1;
            }
            // The lattice columns the row's pixels reach, at most all of them.
            int const i0 = Floor(std::min(pxFirst, pxLast) + kOffsets[k][0]);
            int const i1 = std::min(Floor(std::max(pxFirst, pxLast) + kOffsets[k][0]) + 1, i0 + kMask);
            for (int i = i0; i <= i1; ++i)
            {
                int const m = i & kMask;
                r.upper[m] = uint8_t(hashedIndex[permutation[m] ^ cj0]);
                r.lower[m] = uint8_t(hashedIndex[permutation[m] ^ cj1]);
            }
            py = py * 2.0f;
            pxFirst = pxFirst * 2.0f;
            pxLast = pxLast * 2.0f;
        }
        for (int n = 0; n < count; ++n)
        {
            float px = float(x0 + n) * frequency.x;
            float sum = 0.0f;
            for (int k = 0; k < kOctaves; ++k)
            {
                RowOctave const& r = rows[size_t(k)];
                float const p = px + kOffsets[k][0];
                int const i = Floor(p);
                float const fx = p - float(i);
                float const sx = fx * fx * (3.0f - 2.0f * fx);
                int const m0 = i & kMask, m1 = (i + 1) & kMask;
                // (0.5 t[0] + t[1] dx) + t[2] dy, as in Corner.
                int const h00 = r.upper[m0], h10 = r.upper[m1], h01 = r.lower[m0], h11 = r.lower[m1];
                float const v00 = (half[h00] + slope[h00] * fx) + r.upperY[h00];
                float const v10 = (half[h10] + slope[h10] * (fx - 1.0f)) + r.upperY[h10];
                float const v01 = (half[h01] + slope[h01] * fx) + r.lowerY[h01];
                float const v11 = (half[h11] + slope[h11] * (fx - 1.0f)) + r.lowerY[h11];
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
