/*
 * Makes rows of gradient noise summed over octaves, for one channel or three. initialize draws the
 * gradient tables and octave weights from a seed, and shuffleLattice mixes the lattice that
 * assigns gradients to cell corners. Each ends by packing its arrays into compact copies, which
 * are what fillChannels looks up, so both must have run before a row is filled. Filling changes no
 * member.
 */
#include "GrainNoise.h"

#include "MinimalStandardRandom.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

// Rises from 0 to 1 with zero slope at both ends, so neighbouring cells join without a crease;
// 0.25 gives 0.156.
float smoothWeight(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

}  // namespace

// Starts from the identity each time, so the order depends on the seed and not on earlier calls.
void GrainNoise::shuffleLattice(int seed)
{
    for (int i = 0; i < kLatticeSize; ++i)
    {
        permutation[i] = i;
        gradientIndex[i] = i & 511;
    }
    MinimalStandardRandom random(seed);
    for (int i = 0; i < kLatticeSize; ++i)
    {
        // One k serves both arrays, so gradientIndex[i] stays permutation[i] & 511 throughout.
        int const k = random.NextInt(kLatticeSize);
        std::swap(permutation[i], permutation[k]);
        std::swap(gradientIndex[i], gradientIndex[k]);
    }
    packLattice();
}

void GrainNoise::packLattice()
{
    for (int i = 0; i < kLatticeSize; ++i)
    {
        packedPermutation[i] = uint16_t(permutation[i] & (kLatticeSize - 1));
        // The upper limit leaves two table rows after the index, which fillChannels reads for its
        // second and third channels.
        packedGradientIndex[i] = uint16_t(std::min(std::max(gradientIndex[i], 0), kTableSize - 3));
    }
}

// Puts a corner's slopes and constant side by side, so one pointer reaches all three.
void GrainNoise::packTables()
{
    for (int i = 0; i < kTableSize; ++i)
    {
        packedTables[i][0] = gradX[i];
        packedTables[i][1] = gradY[i];
        packedTables[i][2] = constant[i];
    }
}

void GrainNoise::initialize(int seed, int octaves, float periodX_, float periodY_, float amplitude_,
                            float persistence_, float divisorX, float divisorY)
{
    // The order of draws fixes the pattern: angles first, then table swaps. An added or moved draw
    // changes the noise for a given seed.
    MinimalStandardRandom random(seed);
    amplitude = amplitude_;
    persistence = persistence_;
    tableSize = kTableSize;
    auto angle = [&random] {
        float const u = float(random.NextDouble(1.0));
        return float(6.283185308 * double(u));
    };
    for (int i = 0; i < kTableSize / 2; ++i)
    {
        float const a1 = angle();
        float const a2 = angle();
        float const a3 = angle();
        // One angle fills two neighbouring entries with its cosine and sine, scaled by amplitude.
        gradX[2 * i] = amplitude * std::cos(a1);
        gradX[2 * i + 1] = amplitude * std::sin(a1);
        gradY[2 * i] = amplitude * std::cos(a2);
        gradY[2 * i + 1] = amplitude * std::sin(a2);
        constant[2 * i] = amplitude * (0.5f * std::cos(a3));
        constant[2 * i + 1] = amplitude * (0.5f * std::sin(a3));
    }
    // Each table gets its own swaps, so the x slope, y slope and constant at one index are
    // unrelated.
    for (int i = 0; i < kTableSize; ++i)
        for (float* table : {gradX, gradY, constant})
            std::swap(table[i], table[random.NextInt(kTableSize - 1)]);

    // Period 8 with divisor 2 makes cells 4 pixels wide in the first octave, frequency 0.25.
    // Neither periods nor divisors may be 0.
    periodX = periodX_ / divisorX;
    periodY = periodY_ / divisorY;
    frequencyX = 1.0f / periodX;
    frequencyY = 1.0f / periodY;

    float raw[kMaxOctaves];
    float sum = 0.0f;
    float q = 1.0f;
    for (float& r : raw)
    {
        r = q;
        sum += q;
        q *= persistence;
    }
    int count = kMaxOctaves;
    for (int k = 0; k < kMaxOctaves; ++k)
    {
        weights[k] = raw[k] / sum;
        // Shares shrink by persistence; without a positive octaves, the first one under 3 percent
        // ends the sum.
        if (weights[k] < 0.03f)
        {
            count = k;
            break;
        }
    }
    if (octaves > 0)
        count = std::min(octaves, int(kMaxOctaves));
    octaveCount = count;
    if (count > 0)
    {
        // Rescales the used weights to total 1.33: 0.5 and 0.25 become 0.887 and 0.443.
        float used = 0.0f;
        for (int k = 0; k < count; ++k)
            used += weights[k];
        for (int k = 0; k < count; ++k)
            weights[k] = weights[k] / used * 1.33f;
    }
    packTables();
}

template <int Channels>
void GrainNoise::fillChannels(int left, int row, int width, float* const* out) const
{
    // Octaves are added onto the rows, so old contents must go first.
    for (int k = 0; k < Channels; ++k)
        std::fill(out[k], out[k] + width, 0.0f);
    for (int j = 0; j < octaveCount; ++j)
    {
        float const scale = float(1 << j);
        float const fy = offsets[j][1] + float(row) * frequencyY * scale;
        // Truncation equals the floor only for non-negative coordinates, which keeps ty within 0
        // .. 1; fx below relies on the same.
        int const iy = int(fy);
        float const ty = fy - float(iy);
        float const wy = smoothWeight(ty);
        int const cy0 = iy & (kLatticeSize - 1);
        int const cy1 = (iy + 1) & (kLatticeSize - 1);
        float const weight = weights[j];
        float const stepX = frequencyX * scale;
        // A value no ordinary cell has, so the first pixel sets the four corner pointers before
        // they are used.
        int cell = std::numeric_limits<int>::min();
        float const* g00 = nullptr;
        float const* g10 = nullptr;
        float const* g01 = nullptr;
        float const* g11 = nullptr;
        for (int i = 0; i < width; ++i)
        {
            float const fx = offsets[j][0] + float(left + i) * stepX;
            int const ix = int(fx);
            float const tx = fx - float(ix);
            float const wx = smoothWeight(tx);
            if (ix != cell)
            {
                // Neighbouring pixels of the coarse octaves share a cell.
                cell = ix;
                // A corner's gradient comes from its column's permuted number XORed with its row;
                // the masks wrap the lattice and need a power-of-two size.
                int const p0 = packedPermutation[ix & (kLatticeSize - 1)];
                int const p1 = packedPermutation[(ix + 1) & (kLatticeSize - 1)];
                g00 = packedTables[packedGradientIndex[p0 ^ cy0]];
                g10 = packedTables[packedGradientIndex[p1 ^ cy0]];
                g01 = packedTables[packedGradientIndex[p0 ^ cy1]];
                g11 = packedTables[packedGradientIndex[p1 ^ cy1]];
            }
            float const w00 = (1.0f - wx) * (1.0f - wy);
            float const w10 = wx * (1.0f - wy);
            float const w01 = (1.0f - wx) * wy;
            float const w11 = wx * wy;
            for (int k = 0; k < Channels; ++k)
            {
                // Channel k reads the table row k places after the corner's own, giving each
                // channel different noise from one lookup.
                float const* a = g00 + 3 * k;
                float const* b = g10 + 3 * k;
                float const* c = g01 + 3 * k;
                float const* d = g11 + 3 * k;
                float const v00 = a[0] * tx + a[1] * ty + a[2];
                float const v10 = b[0] * (tx - 1.0f) + b[1] * ty + b[2];
                float const v01 = c[0] * tx + c[1] * (ty - 1.0f) + c[2];
                float const v11 = d[0] * (tx - 1.0f) + d[1] * (ty - 1.0f) + d[2];
                out[k][i] += weight * (w00 * v00 + w10 * v10 + w01 * v01 + w11 * v11);
            }
        }
    }
    // Weights totalling 1.33 can overshoot, so the sum is held to -amplitude .. amplitude.
    for (int k = 0; k < Channels; ++k)
        for (int i = 0; i < width; ++i)
            out[k][i] = std::min(amplitude, std::max(-amplitude, out[k][i]));
}

// The vector's size sets the width, so the caller sizes it beforehand.
void GrainNoise::fillRow(int left, int row, std::vector<float>& out) const
{
    float* const rows[1] = {out.data()};
    fillChannels<1>(left, row, int(out.size()), rows);
}

void GrainNoise::fillColorRow(int left, int row, std::vector<float>& hue, std::vector<float>& saturation,
                              std::vector<float>& brightness) const
{
    // The shortest vector sets the width; anything beyond it in the others stays untouched.
    int const width = int(std::min({hue.size(), saturation.size(), brightness.size()}));
    float* const rows[3] = {hue.data(), saturation.data(), brightness.data()};
    fillChannels<3>(left, row, width, rows);
}
