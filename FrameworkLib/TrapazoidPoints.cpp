/*
 * Keeps four ordered points within fixed bounds, evaluates the trapezoid they form and carries
 * values from one trapezoid's segments to another's. Points given from outside pass through
 * setPoints, which clamps and orders them, while reset stores the constructor's defaults as they
 * are.
 */
#include "TrapazoidPoints.h"

#include <algorithm>
#include <cmath>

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
    // Each point is pushed up to the one before it, so the earlier point wins: within bounds 0 to
    // 10, the points 5, 3, 4, 10 become 5, 5, 5, 10.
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

float TrapazoidPoints::membership(float x) const
{
    // The negated form also gives NaN a membership of 0.
    if (!(x >= m_lowerBound))
        return 0.0f;
    if (x > m_upperBound && m_high == m_upperBound)
        return 1.0f;
    if (x < m_min)
        return 0.0f;
    // Here m_min <= x < m_low, so the divisor is positive; the falling side is guarded in the same
    // way.
    if (x < m_low)
        return (x - m_min) / (m_low - m_min);
    if (x <= m_high)
        return 1.0f;
    if (x < m_max)
        return (m_max - x) / (m_max - m_high);
    return 0.0f;
}

float TrapazoidPoints::mapFrom(const TrapazoidPoints &from, bool reversed, float x) const
{
    const float e[6] = {from.m_lowerBound, from.m_min, from.m_low, from.m_high, from.m_max, from.m_upperBound};
    float f[6] = {m_lowerBound, m_min, m_low, m_high, m_max, m_upperBound};
    // The reversed array runs downwards, so f[k + 1] - f[k] is negative below and the same
    // interpolation serves both directions.
    if (reversed)
        std::reverse(f, f + 6);
    const float direction = reversed ? -1.0f : 1.0f;
    // NaN fails every comparison, so it is given a fixed end here: the lower bound, or the upper
    // one when reversed.
    if (std::isnan(x))
        return f[0];
    if (x < e[0])
        return f[0] + (x - e[0]) * direction;
    if (x > e[5])
        return f[5] + (x - e[5]) * direction;
    // A value on a shared point belongs to the earlier segment. With e = 0, 10, 20, 30, 40, 50 and
    // f = 0, 20, 40, 60, 80, 100, x = 25 stops at k = 2 and gives 40 + 0.5 * 20 = 50.
    for (int k = 0; k < 5; ++k) {
        if (x > e[k + 1] && k < 4)
            continue;
        const float width = e[k + 1] - e[k];
        if (!(width > 0.0f))
            return f[k];
        return f[k] + (x - e[k]) / width * (f[k + 1] - f[k]);
    }
    return f[5];
}

void TrapazoidPoints::clampOuterPoints(float lower, float upper)
{
    // setPoints orders the points again, so a raised min pushes low and high along, but a max
    // lowered below high returns to high: 0, 2, 8, 10 with upper 5 ends at max 8.
    setPoints(std::max(m_min, lower), m_low, m_high, std::min(m_max, upper));
}
