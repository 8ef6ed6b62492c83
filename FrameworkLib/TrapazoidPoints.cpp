#include "TrapazoidPoints.h"

TrapazoidPoints::TrapazoidPoints(float lowerBound, float defaultLow, float defaultHigh,
                                 float upperBound)
    : m_lowerBound(lowerBound)
    , m_defaultLow(defaultLow)
    , m_defaultHigh(defaultHigh)
    , m_upperBound(upperBound)
{
    reset();
}

TrapazoidPoints::~TrapazoidPoints() = default;

float TrapazoidPoints::clamped(float value) const
{
    if (value < m_lowerBound)
        return m_lowerBound;
    if (value > m_upperBound)
        return m_upperBound;
    return value;
}

void TrapazoidPoints::storePoints(float min, float low, float high, float max)
{
    m_min = min;
    m_low = low;
    m_high = high;
    m_max = max;
}

void TrapazoidPoints::setPoints(float min, float low, float high, float max)
{
    min = clamped(min);
    low = clamped(low);
    high = clamped(high);
    max = clamped(max);
    if (low < min)
        low = min;
    if (high < low)
        high = low;
    if (max < high)
        max = high;
    storePoints(min, low, high, max);
}

void TrapazoidPoints::reset()
{
    storePoints(m_lowerBound, m_defaultLow, m_defaultHigh, m_upperBound);
}

bool TrapazoidPoints::isRestricting() const
{
    return !(m_low <= m_defaultLow && m_high >= m_defaultHigh);
}

bool TrapazoidPoints::operator==(const TrapazoidPoints &other) const
{
    return m_min == other.m_min && m_low == other.m_low && m_high == other.m_high
        && m_max == other.m_max;
}
