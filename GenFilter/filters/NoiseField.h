#pragma once

#include "NewField.h"
#include "Vector2.h"

#include <memory>

// One band of seeded lattice gradient noise over the plane. Built once from
// a seed and a cell size, read-only afterwards: the same seed, cell and
// amplitude give the same value at the same pixel in every tile, so tiles
// join without seams. Evaluation is const and may run on several threads.
//
// A lattice record at an index g of the gradient table is three values
// (constant term, x slope, y slope); the value at a point blends the four
// corners' contributions of its cell with a fade curve.
template <typename T>
class NoiseField : public NewField
{
public:
    static constexpr int kTableSize = 4096;
    static constexpr int kTableMask = kTableSize - 1;

    // period (pixels) is used only when periodic; the cell is then adjusted
    // so that a whole number of cells fills the period. cellSize / divisor
    // is the lattice cell in pixels.
    NoiseField(int seed, bool periodic, Vector2<int> period, bool quintic, Vector2<float> cellSize, T amplitude,
               T divisor);
    NoiseField(const NoiseField& other);
    NoiseField& operator=(const NoiseField&) = delete;
    ~NoiseField() override;

    // The noise at a pixel position, clamped to [-amplitude, amplitude].
    virtual T Value(Vector2<float> const& pixel) const;
    // The noise at a pixel position, not clamped.
    virtual T RawValue(Vector2<float> const& pixel) const;
    virtual T Value(Vector2<int> const& pixel) const;
    virtual T RawValue(Vector2<int> const& pixel) const;

    // The noise at a point already in lattice units, with the lattice
    // wrapping every periodCellsX x periodCellsY cells when periodic.
    T LatticeNoise(T px, T py, int periodCellsX_, int periodCellsY_) const;

    T Clamp(T v) const { return v < -amplitude ? -amplitude : (v > amplitude ? amplitude : v); }

    bool periodic = false;
    int periodX = 0;
    int periodY = 0;
    int tableCount = 256;
    bool ready = false;
    int permutation[kTableSize];
    int gradientIndex[kTableSize];
    T amplitude = T(0);
    T cellX = T(1);
    T cellY = T(1);
    T frequencyX = T(1);
    T frequencyY = T(1);
    int periodCellsX = 1;
    int periodCellsY = 1;
    int gradientCount = 258;
    bool quintic = true;
    std::unique_ptr<T[]> gradients;
};

extern template class NoiseField<float>;
