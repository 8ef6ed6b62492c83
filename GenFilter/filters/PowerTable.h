#pragma once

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
