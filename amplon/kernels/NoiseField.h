#pragma once

#include "LatticeFloor.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <utility>

#include "MinimalStandardRandom.h"
#include "SampleTraits.h"
#include "Vector2.h"

namespace amplon {

// Two-dimensional lattice noise: a permutation of 4096 lattice columns drawn
// from the seed and a shuffled table of 258 values evenly spaced over
// [-1.2a, 1.2a]. A lattice point takes three consecutive table entries, a base
// value and a gradient; a position blends the four corners of its cell. The
// same seed gives the same field. Built once, then only read.
template <typename T>
class NoiseField
{
public:
    static constexpr int kLatticeSize = 256;
    static constexpr int kPermutationSize = 4096;
    static constexpr int kValueCount = kLatticeSize + 2;

    NoiseField(int seed, Vector2<T> const& cellSize, T amplitude)
    {
        for (int k = 0; k < kPermutationSize; ++k)
        {
            permutation[k] = k;
            hashedIndex[k] = k % kLatticeSize;
        }
        MinimalStandardRandom random(seed);
        for (int k = 0; k < kPermutationSize; ++k)
        {
            int const r = random.NextInt(kPermutationSize);
            std::swap(permutation[k], permutation[r]);
            std::swap(hashedIndex[k], hashedIndex[r]);
        }
        Initialize(seed, true, cellSize, amplitude, T(1));
    }
    virtual ~NoiseField() = default;

    void Initialize(int seed, bool /*quintic*/, Vector2<T> const& cell, T a, T scale)
    {
        amplitude = a;
        MinimalStandardRandom random(seed);
        for (int i = 0; i < kValueCount; ++i)
            table[i] = ((T(2) * a * T(double(i) / 257.0)) - a) * T(1.2);
        for (int i = 0; i < kValueCount; ++i)
            std::swap(table[i], table[random.NextInt(kValueCount)]);
        cellSize = Vector2<T>(cell.x / scale, cell.y / scale);
        frequency = Vector2<T>(T(1) / cellSize.x, T(1) / cellSize.y);
    }

    virtual T ClampedValue(Vector2<T> const& p) const { return Clamped(Value(p)); }
    virtual T Value(Vector2<T> const& p) const { return Noise(Vector2<T>(p.x * frequency.x, p.y * frequency.y)); }
    virtual T ClampedValue(Vector2<int> const& p) const { return ClampedValue(Vector2<T>(T(p.x), T(p.y))); }
    virtual T Value(Vector2<int> const& p) const { return Value(Vector2<T>(T(p.x), T(p.y))); }

    // Quintic fade.
    T Noise(Vector2<T> const& p) const
    {
        return Blend(p, [](T f) { return f * f * f * (f * (f * T(6) - T(15)) + T(10)); });
    }
    // Cubic fade, for the grain's octave sum.
    T FastNoise(Vector2<T> const& p) const
    {
        return Blend(p, [](T f) { return f * f * (T(3) - T(2) * f); });
    }

    T Amplitude() const { return amplitude; }
    Vector2<T> Frequency() const { return frequency; }

protected:
    static int Floor(T v) { return LatticeFloor(v); }

    T Clamped(T v) const { return v < -amplitude ? -amplitude : (v > amplitude ? amplitude : v); }

    template <typename Fade>
    T Blend(Vector2<T> const& p, Fade fade) const
    {
        int const i = Floor(p.x);
        int const j = Floor(p.y);
        T const fi = T(i);
        T const fj = T(j);
        T const fx = p.x - fi;
        T const fy = p.y - fj;
        T const sx = fade(fx);
        T const sy = fade(fy);
        T const v00 = Corner(i, j, fx, fy);
        T const v10 = Corner(i + 1, j, fx - T(1), fy);
        T const v01 = Corner(i, j + 1, fx, fy - T(1));
        T const v11 = Corner(i + 1, j + 1, fx - T(1), fy - T(1));
        return (((T(1) - sx) * (T(1) - sy) * v00 + sx * (T(1) - sy) * v10) + (T(1) - sx) * sy * v01) + sx * sy * v11;
    }

    // Value of the lattice point (ci, cj) at the offset (dx, dy) from it.
    T Corner(int ci, int cj, T dx, T dy) const
    {
        T const* t = table + hashedIndex[permutation[ci & (kPermutationSize - 1)] ^ (cj & (kPermutationSize - 1))];
        return (T(0.5) * t[0] + t[1] * dx) + t[2] * dy;
    }

    int32_t permutation[kPermutationSize];
    int32_t hashedIndex[kPermutationSize];
    T amplitude = T(0);
    Vector2<T> cellSize;
    Vector2<T> frequency;
    T table[kValueCount];
};

} // namespace amplon
