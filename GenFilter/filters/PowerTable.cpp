#include "PowerTable.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>

PowerTable::PowerTable(double exponent) : m_exponent(exponent), m_values(size_t(kOctaves) * (kSteps + 1))
{
    for (int octave = 0; octave < kOctaves; ++octave)
        for (int step = 0; step <= kSteps; ++step)
            m_values[size_t(octave) * (kSteps + 1) + size_t(step)] =
                float(std::pow(std::ldexp(1.0 + double(step) / kSteps, octave - kLowestExponent), exponent));
}

std::shared_ptr<PowerTable const> PowerTable::shared(double exponent)
{
    static std::mutex mutex;
    static std::vector<std::shared_ptr<PowerTable const>> recent;
    std::lock_guard<std::mutex> lock(mutex);
    for (auto const& table : recent)
        if (table->exponent() == exponent)
            return table;
    if (recent.size() >= 4)
        recent.erase(recent.begin());
    recent.push_back(std::make_shared<PowerTable const>(exponent));
    return recent.back();
}

float PowerTable::at(float v) const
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
