/*
 * Builds the shuffled lattice tables from a seed and evaluates the noise from them. The
 * constructor fills two index tables and a value table and settles the cell size; after that the
 * evaluators only read. The Value and RawValue overloads funnel into RawValue for a float
 * position, which scales pixels to lattice units and calls LatticeNoise, and Value clamps what
 * comes back.
 */
#include "NoiseField.h"

#include "MinimalStandardRandom.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Both curves run from 0 to 1 with zero slope at the ends, so cells join without a crease; the
// quintic also has zero second derivative there. At f = 0.25 the cubic gives 0.156 and the quintic
// 0.104.
template <typename T>
T fade(T f, bool quintic)
{
    if (quintic)
        return f * f * f * (f * (f * T(6) - T(15)) + T(10));
    return f * f * (T(3) - T(2) * f);
}

// The positive remainder of a by n (n > 0).
int wrap(int a, int n)
{
    // C++ remainders take the sign of a: -1 % 3 is -1, which becomes 2 here.
    const int r = a % n;
    return r < 0 ? r + n : r;
}

} // namespace

template <typename T>
NoiseField<T>::NoiseField(int seed, bool periodic_, Vector2<int> period, bool quintic_, Vector2<float> cellSize,
                          T amplitude_, T divisor)
    : periodic(periodic_), periodX(period.x), periodY(period.y), tableCount(256)
{
    MinimalStandardRandom shuffle(seed);
    for (int i = 0; i < kTableSize; ++i) {
        permutation[i] = i;
        gradientIndex[i] = i % tableCount;
    }
    // Both tables get the same swaps, so gradientIndex[i] stays permutation[i] % tableCount. The
    // order and number of draws fix the pattern a seed gives.
    for (int k = 0; k < kTableSize; ++k) {
        const int r = shuffle.NextInt(kTableSize);
        std::swap(permutation[k], permutation[r]);
        std::swap(gradientIndex[k], gradientIndex[r]);
    }
    ready = true;
    // Indices reach 255 and a record reads g to g + 2, so the table needs 258 values. Records
    // overlap: neighbouring indices share two values.
    gradientCount = tableCount + 2;
    gradients.reset(new T[size_t(gradientCount)]);

    quintic = quintic_;
    MinimalStandardRandom draw(seed);
    amplitude = amplitude_;
    // An even ramp from -1.2 to 1.2 times amplitude, put in random order by the loop below.
    for (int i = 0; i < gradientCount; ++i)
        gradients[size_t(i)] = T(1.2) * (T(2) * amplitude * T(i) / T(gradientCount - 1) - amplitude);
    for (int j = 0; j < gradientCount; ++j) {
        const int r = draw.NextInt(gradientCount);
        std::swap(gradients[size_t(j)], gradients[size_t(r)]);
    }

    T cx = T(cellSize.x);
    T cy = T(cellSize.y);
    if (periodic) {
        // Rounds to the nearest whole number of cells, at least one: a period of 100 with cell 30
        // gives 3 cells of 33.3 pixels. The divisor shrinks the cell afterwards and leaves this
        // count alone.
        periodCellsX = std::max(1, int(std::floor(T(periodX) / cx + T(0.5))));
        periodCellsY = std::max(1, int(std::floor(T(periodY) / cy + T(0.5))));
        cx = T(periodX) / T(periodCellsX);
        cy = T(periodY) / T(periodCellsY);
    }
    cellX = cx / divisor;
    cellY = cy / divisor;
    frequencyX = T(1) / cellX;
    frequencyY = T(1) / cellY;
}

template <typename T>
NoiseField<T>::NoiseField(const NoiseField& other)
    : NewField(other),
      periodic(other.periodic),
      periodX(other.periodX),
      periodY(other.periodY),
      tableCount(other.tableCount),
      ready(other.ready),
      amplitude(other.amplitude),
      cellX(other.cellX),
      cellY(other.cellY),
      frequencyX(other.frequencyX),
      frequencyY(other.frequencyY),
      periodCellsX(other.periodCellsX),
      periodCellsY(other.periodCellsY),
      gradientCount(other.gradientCount),
      quintic(other.quintic),
      gradients(new T[size_t(other.gradientCount)])
{
    // The value table is uniquely owned, so a copy gets its own allocation and contents.
    std::copy(other.permutation, other.permutation + kTableSize, permutation);
    std::copy(other.gradientIndex, other.gradientIndex + kTableSize, gradientIndex);
    std::copy(other.gradients.get(), other.gradients.get() + other.gradientCount, gradients.get());
}

template <typename T>
NoiseField<T>::~NoiseField() = default;

template <typename T>
T NoiseField<T>::LatticeNoise(T px, T py, int periodCellsX_, int periodCellsY_) const
{
    // floor, not a cast, keeps fractions in 0..1 left of the origin: -0.25 lies in cell -1 at
    // fraction 0.75.
    const T flx = std::floor(px);
    const T fly = std::floor(py);
    int i0x = int(flx);
    int i0y = int(fly);
    const T fx = px - flx;
    const T fy = py - fly;
    const T ux = fade(fx, quintic);
    const T uy = fade(fy, quintic);
    int i1x = i0x + 1;
    int i1y = i0y + 1;
    // Wrapping comes after the fractions and both corners are known, so with 3 cells the right
    // corner of cell 2 is column 0.
    if (periodic) {
        i0x = wrap(i0x, periodCellsX_);
        i1x = wrap(i1x, periodCellsX_);
        i0y = wrap(i0y, periodCellsY_);
        i1y = wrap(i1y, periodCellsY_);
    }
    // The mask also maps negative indices into the table; without a period the lattice repeats
    // every 4096 cells.
    const int a = permutation[i0x & kTableMask];
    const int b = permutation[i1x & kTableMask];
    const int g00 = gradientIndex[(a ^ (i0y & kTableMask)) & kTableMask];
    const int g10 = gradientIndex[(b ^ (i0y & kTableMask)) & kTableMask];
    const int g01 = gradientIndex[(a ^ (i1y & kTableMask)) & kTableMask];
    const int g11 = gradientIndex[(b ^ (i1y & kTableMask)) & kTableMask];
    const T* g = gradients.get();
    // Each corner adds half its constant plus its slopes times the offset from that corner, hence
    // the - 1 for the far ones. On a lattice point only the constant is left; between points the
    // slopes can carry the sum past amplitude.
    const T c00 = T(0.5) * g[g00] + g[g00 + 1] * fx + g[g00 + 2] * fy;
    const T c10 = T(0.5) * g[g10] + g[g10 + 1] * (fx - T(1)) + g[g10 + 2] * fy;
    const T c01 = T(0.5) * g[g01] + g[g01 + 1] * fx + g[g01 + 2] * (fy - T(1));
    const T c11 = T(0.5) * g[g11] + g[g11 + 1] * (fx - T(1)) + g[g11 + 2] * (fy - T(1));
    return c00 * (T(1) - ux) * (T(1) - uy) + c10 * ux * (T(1) - uy) + c01 * (T(1) - ux) * uy + c11 * ux * uy;
}

template <typename T>
T NoiseField<T>::RawValue(Vector2<float> const& pixel) const
{
    return LatticeNoise(T(pixel.x) * frequencyX, T(pixel.y) * frequencyY, periodCellsX, periodCellsY);
}

template <typename T>
T NoiseField<T>::Value(Vector2<float> const& pixel) const
{
    return Clamp(RawValue(pixel));
}

template <typename T>
T NoiseField<T>::RawValue(Vector2<int> const& pixel) const
{
    return RawValue(Vector2<float>(float(pixel.x), float(pixel.y)));
}

template <typename T>
T NoiseField<T>::Value(Vector2<int> const& pixel) const
{
    return Value(Vector2<float>(float(pixel.x), float(pixel.y)));
}

template class NoiseField<float>;
