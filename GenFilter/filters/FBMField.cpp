/*
 * Sums octaves of the inherited lattice noise and clamps the total through the base class.
 * SetOctaves has to run first, as octaveCount starts at 0 and the sum is then 0.
 */
#include "FBMField.h"

#include <algorithm>

template <typename T>
void FBMField<T>::SetOctaves(int count, const T* weights, const Vector2<T>* offsets, T persistence_)
{
    // Entries past the fixed arrays are dropped: a count of 7 copies five, a negative count none.
    octaveCount = std::clamp(count, 0, kMaximumOctaves);
    for (int k = 0; k < octaveCount; ++k) {
        octaveWeights[k] = weights[k];
        octaveOffsets[k] = offsets[k];
    }
    persistence = persistence_;
}

template <typename T>
T FBMField<T>::OctaveSum(float x, float y) const
{
    T qx = T(x) * this->frequencyX;
    T qy = T(y) * this->frequencyY;
    int periodCellsX = this->periodCellsX;
    int periodCellsY = this->periodCellsY;
    T sum = T(0);
    for (int k = 0; k < octaveCount; ++k) {
        sum += octaveWeights[k]
               * this->LatticeNoise(octaveOffsets[k].x + qx, octaveOffsets[k].y + qy, periodCellsX, periodCellsY);
        // Frequency and period cells double together, so their ratio is the same in every octave.
        // The offsets are added afterwards and are not scaled.
        qx *= T(2);
        qy *= T(2);
        periodCellsX *= 2;
        periodCellsY *= 2;
    }
    return sum;
}

template <typename T>
T FBMField<T>::Value(Vector2<float> const& pixel) const
{
    return this->Clamp(OctaveSum(pixel.x, pixel.y));
}

template <typename T>
T FBMField<T>::Value(Vector2<int> const& pixel) const
{
    return this->Clamp(OctaveSum(float(pixel.x), float(pixel.y)));
}

template <typename T>
void FBMField<T>::Values4(const float x[4], const float y[4], T out[4]) const
{
    for (int i = 0; i < 4; ++i)
        out[i] = this->Clamp(OctaveSum(x[i], y[i]));
}

template <typename T>
void FBMField<T>::Values4(const int x[4], const int y[4], T out[4]) const
{
    const float fx[4] = {float(x[0]), float(x[1]), float(x[2]), float(x[3])};
    const float fy[4] = {float(y[0]), float(y[1]), float(y[2]), float(y[3])};
    // This call is virtual, so a class that overrides the float form changes the integer form too.
    Values4(fx, fy, out);
}

template class FBMField<float>;
