#pragma once

#include <cstdint>
#include <vector>

// A seeded gradient noise on an integer lattice, summed over up to five
// octaves, that film grain is drawn from. It is evaluated at absolute image
// positions, so tiles built from the same seed join without seams and every
// render of an edit repeats its grain exactly. One generator serves one call
// (one tile); it is about 72 KB, so keep it on the heap.
class GrainNoise
{
public:
    static constexpr int kMaxOctaves = 5;
    static constexpr int kLatticeSize = 8192;
    static constexpr int kTableSize = 516;

    // The lattice hash: permutation[i] = i and gradientIndex[i] = i & 511,
    // then for i = 0 .. 8191 both entries i are swapped with entry k, k the
    // next draw below 8192 of a generator started from seed.
    void shuffleLattice(int seed);

    // Draws the gradient tables from seed, sets the periods (period / divisor)
    // and the octave weights (1, q, q^2, ... with q = persistence; the
    // automatic count, for octaves <= 0, stops before the first weight below
    // 0.03; the used weights are normalised and scaled by 1.33). The lattice
    // hash is left as it is.
    void initialize(int seed, int octaves, float periodX, float periodY, float amplitude, float persistence,
                    float divisorX, float divisorY);

    // The noise of pixels left .. left + out.size() - 1 of image row `row`,
    // each in [-amplitude, amplitude].
    void fillRow(int left, int row, std::vector<float>& out) const;

    // Three independent channels of the same lattice (table entries h, h + 1
    // and h + 2) for the hue, saturation and brightness of colour grain; the
    // three vectors have the row's width.
    void fillColorRow(int left, int row, std::vector<float>& hue, std::vector<float>& saturation,
                      std::vector<float>& brightness) const;

    int octaveCount = 0;
    float weights[kMaxOctaves] = {};
    float offsets[kMaxOctaves][2] = {{0.0f, 0.0f}, {23.1f, 32.3f}, {57.5f, 69.2f}, {117.4f, 138.6f},
                                     {202.2f, 277.7f}};
    float amplitude = 0.0f;
    float periodX = 1.0f;
    float periodY = 1.0f;
    float frequencyX = 1.0f;
    float frequencyY = 1.0f;
    int permutation[kLatticeSize] = {};
    int gradientIndex[kLatticeSize] = {};
    float persistence = 0.0f;
    int tableSize = kTableSize;
    float gradX[kTableSize] = {};
    float gradY[kTableSize] = {};
    float constant[kTableSize] = {};

private:
    // Compact copies of the hash and the three tables that the row loops
    // read (16-bit hash entries, one gradient record per table entry), made
    // by shuffleLattice and initialize so the lattice stays in the first
    // cache level.
    void packLattice();
    void packTables();

    uint16_t packedPermutation[kLatticeSize] = {};
    uint16_t packedGradientIndex[kLatticeSize] = {};
    float packedTables[kTableSize][3] = {};

    template <int Channels>
    void fillChannels(int left, int row, int width, float* const* out) const;
};
