#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>

#include "FractalRow.h"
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
    // the row's offsets. A pixel then takes four entries by one look-up each,
    // eight pixels at a time where the processor can (wide).
    void OctaveSumRow(int y, int x0, int count, float* out, bool wide = true) const
    {
        if (count <= 0)
            return;
        static_assert(FractalRow::kColumns == kPermutationSize && FractalRow::kLatticeSize == kLatticeSize,
                      "the row evaluation's lattice is the field's");
        constexpr int kMask = kPermutationSize - 1;
        std::unique_ptr<FractalRow::Octave[]> const rows(new FractalRow::Octave[kOctaves]);
        float py = float(y) * frequency.y;
        float pxFirst = float(x0) * frequency.x, pxLast = float(x0 + count - 1) * frequency.x;
        for (int k = 0; k < kOctaves; ++k)
        {
            float const p = py + kOffsets[k][1];
            int const j = Floor(p);
            FractalRow::Octave& r = rows[size_t(k)];
            r.weight = kWeights[k];
            r.offset = kOffsets[k][0];
            r.fy = p - float(j);
            r.fy1 = r.fy - 1.0f;
            r.sy = r.fy * r.fy * (3.0f - 2.0f * r.fy);
            r.sy1 = 1.0f - r.sy;
            int const cj0 = j & kMask, cj1 = (j + 1) & kMask;
            for (int h = 0; h < kLatticeSize; ++h)
            {
                r.entries[h][0] = 0.5f * table[h];
                r.entries[h][1] = table[h + 1];
                r.entries[h][2] = table[h + 2] * r.fy;
                r.entries[h][3] = table[h + 2] * r.fy1;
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
        FractalRow::Sum(rows.get(), kOctaves, frequency.x, x0, count, out, wide);
    }

    static constexpr float kWeights[kOctaves] = {0.56665075f, 0.36832297f, 0.23940991f, 0.15561645f};
    static constexpr float kOffsets[kOctaves][2] = {{0.0f, 0.0f}, {23.1f, 32.3f}, {57.5f, 69.2f}, {117.4f, 138.6f}};
};

} // namespace amplon
