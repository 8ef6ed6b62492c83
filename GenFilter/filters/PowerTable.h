#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// v^p for v in [2^-24, 2), by octave: the exponent picks the octave, the top
// ten mantissa bits the entry, the rest interpolates. Within an octave the
// curve is so smooth that the linear step errs by a few parts in 10^8, below
// float precision. Other values take the power itself (negative ones
// -(-v)^p). Immutable once made.
class PowerTable
{
public:
    explicit PowerTable(double exponent);

    // One table per exponent for callers that make many filters alike; the
    // few most recent stay made.
    static std::shared_ptr<PowerTable const> shared(double exponent);

    double exponent() const { return m_exponent; }

    float at(float v) const;

private:
    static constexpr int kLowestExponent = 24;
    static constexpr int kOctaves = kLowestExponent + 1;  // 2^-24 up to 2
    static constexpr int kSteps = 1024;
    static constexpr int kFractionBits = 23 - 10;

    double m_exponent;
    std::vector<float> m_values;
};

inline float PowerTable::at(float v) const
{
    constexpr float kSmallest = 1.0f / float(1 << kLowestExponent);
    if (!(v >= kSmallest && v < 2.0f))
        return v >= 0.0f ? float(std::pow(double(v), m_exponent)) : -float(std::pow(-double(v), m_exponent));
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    int const octave = int((bits >> 23) & 0xffu) - 127 + kLowestExponent;
    uint32_t const mantissa = bits & 0x7fffffu;
    float const* row = m_values.data() + size_t(octave) * (kSteps + 1) + (mantissa >> kFractionBits);
    float const fraction = float(mantissa & ((1u << kFractionBits) - 1u)) * (1.0f / float(1u << kFractionBits));
    return row[0] + (row[1] - row[0]) * fraction;
}
