#pragma once

#include "NoiseField.h"

// Fractional Brownian motion: up to five octaves of one noise field summed,
// each at twice the frequency of the one before, with its own weight and
// lattice offset; the sum is clamped to [-amplitude, amplitude].
template <typename T>
class FBMField : public NoiseField<T>
{
public:
    static constexpr int kMaximumOctaves = 5;

    using NoiseField<T>::NoiseField;

    // count is limited to 0..5; weights and offsets hold count entries.
    void SetOctaves(int count, const T* weights, const Vector2<T>* offsets, T persistence_);

    T Value(Vector2<float> const& pixel) const override;
    T Value(Vector2<int> const& pixel) const override;
    virtual void Values4(const float x[4], const float y[4], T out[4]) const;
    virtual void Values4(const int x[4], const int y[4], T out[4]) const;

    // The unclamped octave sum at a pixel position.
    T OctaveSum(float x, float y) const;

    int octaveCount = 0;
    T octaveWeights[kMaximumOctaves] = {};
    Vector2<T> octaveOffsets[kMaximumOctaves];
    T persistence = T(0);
};

extern template class FBMField<float>;
