#pragma once

#include <array>
#include <cstdint>

class Dng1dFunction;

// A function of [0, 1] sampled at 4096 steps (4097 values, the last at 1)
// and read back with linear interpolation. A new table is the identity.
class Dng1dTable
{
public:
    static constexpr int kTableBits = 12;
    static constexpr int kTableSize = 1 << kTableBits;

    Dng1dTable();

    // Value i becomes function(i / 4096), narrowed to float.
    void initialize(const Dng1dFunction& function);
    // Value i becomes the function's inverse at i / 4096.
    void initializeInverse(const Dng1dFunction& function);

    // x clamped to [0, 1] (NaN reads as 0), then interpolated.
    float interpolate(float x) const
    {
        float const position = !(x > 0.0f) ? 0.0f : (x < 1.0f ? x * float(kTableSize) : float(kTableSize));
        int const index = int(position);
        if (index >= kTableSize)
            return m_values[kTableSize];
        float const fraction = position - float(index);
        return m_values[index] + (m_values[index + 1] - m_values[index]) * fraction;
    }

    // n samples in place.
    void interpolateRow(float* samples, int64_t n) const;

    // The kTableSize + 1 values.
    const float* values() const { return m_values.data(); }
    bool isIdentity() const { return m_identity; }

private:
    std::array<float, kTableSize + 1> m_values;
    bool m_identity = true;
};
