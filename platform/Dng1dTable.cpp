#include "Dng1dTable.h"

#include "Dng1dFunction.h"

#include <cstddef>

Dng1dTable::Dng1dTable()
{
    for (int i = 0; i <= kTableSize; ++i)
        m_values[std::size_t(i)] = float(double(i) / kTableSize);
}

void Dng1dTable::initialize(const Dng1dFunction& function)
{
    for (int i = 0; i <= kTableSize; ++i)
        m_values[std::size_t(i)] = float(function.evaluate(double(i) / kTableSize));
    m_identity = function.isIdentity();
}

void Dng1dTable::initializeInverse(const Dng1dFunction& function)
{
    for (int i = 0; i <= kTableSize; ++i)
        m_values[std::size_t(i)] = float(function.evaluateInverse(double(i) / kTableSize));
    m_identity = function.isIdentity();
}

void Dng1dTable::interpolateRow(float* samples, int64_t n) const
{
    for (int64_t i = 0; i < n; ++i)
        samples[i] = interpolate(samples[i]);
}
