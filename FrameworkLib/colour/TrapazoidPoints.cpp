/*
 * Keeps a four-point membership curve in order, evaluates it for a value and carries values from
 * one curve to another. Setting points goes through setPoints, which may repair them or choose the
 * wrapped shape, or through setOrderedPoints, which stores an ordinary curve. Both also derive the
 * segment widths that membership and mapValue divide by, so points must not be changed without
 * their widths. The axis bounds come from the virtual functions of the derived class.
 */
#include "TrapazoidPoints.h"

#include <algorithm>
#include <cmath>

namespace {

float atLeastWidth(float width, float minimum)
{
    // Tiny and negative widths become exactly 0, which the evaluating code tests for before it
    // divides.
    return width <= minimum ? 0.0f : width;
}

} // namespace

TrapazoidPoints::~TrapazoidPoints() = default;

void TrapazoidPoints::storePoints(float p0, float p1, float p2, float p3)
{
    m_p0 = p0;
    m_p1 = p1;
    m_p2 = p2;
    m_p3 = p3;
}

bool TrapazoidPoints::isRestricting() const
{
    // The outer points play no part, and the comparison is exact.
    return !(m_p1 == innerLow() && m_p2 == innerHigh());
}

bool TrapazoidPoints::setPoints(float p0, float p1, float p2, float p3)
{
    const float oLow = outerLow(), iLow = innerLow(), iHigh = innerHigh(), oHigh = outerHigh();
    // P0 may go below the inner range and P3 above it, while P1 and P2 must stay inside.
    p0 = std::min(std::max(p0, oLow), iHigh);
    p1 = std::min(std::max(p1, iLow), iHigh);
    p2 = std::min(std::max(p2, iLow), iHigh);
    p3 = std::max(std::min(p3, oHigh), iLow);
    m_wrapped = false;
    // An inversion smaller than kMinimumWidth counts as rounding: 0.50005 and 0.5 are swapped
    // instead of making a wrapped curve.
    if (p1 > p2 && p2 + kMinimumWidth > p1)
        std::swap(p1, p2);
    if (p1 > p2) {
        // Full membership on [P1, top] and [bottom, P2].
        m_wrapped = true;
        // The full part is the inner range less the gap: on 0..0.7 with P1 0.6 and P2 0.1 it is
        // 0.7 - 0.5 = 0.2.
        m_fullWidth = (iHigh - iLow) - (p1 - p2);
        if (p3 > p1)
            p3 = p1;
        if (p0 < p2)
            p0 = p2;
        // Slopes that cross inside the gap meet at its middle: with P1 0.6 and P2 0.1, P3 0.5 and
        // P0 0.3 both become 0.35.
        if (p3 > p0)
            p0 = p3 = (p1 + p2) / 2.0f;
    } else {
        // A start beyond P1 is mirrored about it: P0 0.5 with P1 0.4 becomes 0.3, but no lower
        // than the outer bound.
        if (p0 > p1)
            p0 = std::max(2.0f * p1 - p0, oLow);
        if (p2 > p3)
            p3 = std::min(2.0f * p2 - p3, oHigh);
        m_fullWidth = p2 - p1;
    }
    storePoints(p0, p1, p2, p3);
    // Both shapes need P0 <= P1 and P2 <= P3 (NaN fails too).
    if (!(p2 <= p3) || !(p0 <= p1))
        return false;
    m_riseWidth = atLeastWidth(p1 - p0, kMinimumWidth);
    m_fallWidth = atLeastWidth(p3 - p2, kMinimumWidth);
    m_fullWidth = atLeastWidth(m_fullWidth, kMinimumWidth);
    // The head is measured from 0, not from the outer bound, so a P0 below zero gives a negative
    // width, which mapValue treats as an empty head in its source curve.
    m_headWidth = p0;
    m_tailWidth = m_rangeEnd - p3;
    return true;
}

void TrapazoidPoints::updateWidths()
{
    m_riseWidth = atLeastWidth(m_p1 - m_p0, kMinimumWidth);
    m_fullWidth = atLeastWidth(m_p2 - m_p1, kMinimumWidth);
    m_fallWidth = atLeastWidth(m_p3 - m_p2, kMinimumWidth);
    m_headWidth = m_p0;
    m_tailWidth = m_rangeEnd - m_p3;
}

void TrapazoidPoints::setOrderedPoints(float p0, float p1, float p2, float p3)
{
    const float low = outerLow(), high = outerHigh();
    const auto clamped = [&](float v) { return v < low ? low : (v > high ? high : v); };
    p0 = clamped(p0);
    // Raising, unlike the mirroring in setPoints, pulls a point up to its predecessor: 0.3, 0.2,
    // 0.5, 0.4 becomes 0.3, 0.3, 0.5, 0.5.
    p1 = std::max(clamped(p1), p0);
    p2 = std::max(clamped(p2), p1);
    p3 = std::max(clamped(p3), p2);
    m_wrapped = false;
    storePoints(p0, p1, p2, p3);
    updateWidths();
}

float TrapazoidPoints::displayFactor() const
{
    // Multiplying a display value by this gives the internal one: for SatPoints 0.7 / 70 = 0.01,
    // so 35 becomes 0.35. There is no offset, so both scales must share their zero.
    return (innerHigh() - innerLow()) / (displayInnerHigh() - displayInnerLow());
}

bool TrapazoidPoints::setDisplayPoints(float p0, float p1, float p2, float p3)
{
    const float f = displayFactor();
    return setPoints(p0 * f, p1 * f, p2 * f, p3 * f);
}

bool TrapazoidPoints::updateDisplayPoints(double &p0, double &p1, double &p2, double &p3)
{
    if (!setDisplayPoints(float(p0), float(p1), float(p2), float(p3)))
        return false;
    const float f = displayFactor();
    p0 = m_p0 / f;
    p1 = m_p1 / f;
    p2 = m_p2 / f;
    p3 = m_p3 / f;
    return true;
}

float TrapazoidPoints::membership(int smooth, float x) const
{
    if (smooth != 0)
        return smoothMembership(x);
    // The wrapped points run P2, P3, P0, P1 along the axis, and the tests follow that order.
    if (m_wrapped) {
        if (x <= m_p2)
            return 1.0f;
        if (x < m_p3)
            return m_fallWidth == 0.0f ? 1.0f : (m_p3 - x) / m_fallWidth;
        if (x <= m_p0)
            return 0.0f;
        if (x < m_p1)
            return m_riseWidth == 0.0f ? 1.0f : (x - m_p0) / m_riseWidth;
        return 1.0f;
    }
    if (x < innerLow())
        return 0.0f;
    // A full part reaching the top of the inner range also takes in values beyond it: with
    // SatPoints at its defaults, 0.9 gives 1.
    if (m_p2 == innerHigh() && x > innerHigh())
        return 1.0f;
    // P0 itself gives 0 even when P1 equals it, so the bottom of the axis is fully inside only if
    // P0 lies below it.
    if (x <= m_p0)
        return 0.0f;
    if (x < m_p1)
        return m_riseWidth == 0.0f ? 0.0f : (x - m_p0) / m_riseWidth;
    if (x <= m_p2)
        return 1.0f;
    if (x < m_p3)
        return m_fallWidth == 0.0f ? 0.0f : (m_p3 - x) / m_fallWidth;
    return 0.0f;
}

float TrapazoidPoints::smoothMembership(float x) const
{
    // Over the width w the result runs from tanh(-2), about -0.96, through 0 halfway to about
    // 0.96.
    const auto shaped = [](float t, float w) { return w <= kMinimumWidth ? 0.0f : std::tanh(4.0f * t / w - 2.0f); };
    if (m_wrapped) {
        if (x <= m_p3)
            return shaped(m_p3 - x, (innerLow() + m_p2) / 2.0f - innerLow());
        if (x < m_p0)
            return 0.0f;
        return shaped(x - m_p0, (innerHigh() + m_p1) / 2.0f - m_p0);
    }
    const float middle = (m_p1 + m_p2) / 2.0f;
    if (x <= middle)
        return shaped(x - m_p0, (m_p1 + middle) / 2.0f - m_p0);
    return shaped(m_p3 - x, m_p3 - (m_p2 + middle) / 2.0f);
}

float TrapazoidPoints::mapValue(const TrapazoidPoints &from, bool reversed, float x) const
{
    // Each row: where x starts on `from`, the width it is divided by, and this
    // curve's start and width forwards and backwards.
    const auto place = [](float start, float t, float width) { return start + t * width; };
    // Testing from the top down relies on the points of `from` being in ordinary order.
    if (x > from.m_p3) {
        const float w = from.m_tailWidth;
        if (w <= 0.0f)
            return reversed ? m_p0 : m_p3;
        const float t = (x - from.m_p3) / w;
        return reversed ? place(m_p0, -t, m_headWidth) : place(m_p3, t, m_tailWidth);
    }
    if (x > from.m_p2) {
        const float w = from.m_fallWidth;
        if (w <= 0.0f)
            return reversed ? m_p1 : m_p2;
        const float t = (x - from.m_p2) / w;
        return reversed ? place(m_p1, -t, m_riseWidth) : place(m_p2, t, m_fallWidth);
    }
    if (x > from.m_p1) {
        const float w = from.m_fullWidth;
        if (w <= 0.0f)
            return reversed ? m_p2 : m_p1;
        const float t = (x - from.m_p1) / w;
        return reversed ? place(m_p2, -t, m_fullWidth) : place(m_p1, t, m_fullWidth);
    }
    if (x > from.m_p0) {
        const float w = from.m_riseWidth;
        if (w <= 0.0f)
            return reversed ? m_p3 : m_p0;
        const float t = (x - from.m_p0) / w;
        return reversed ? place(m_p3, -t, m_fallWidth) : place(m_p0, t, m_riseWidth);
    }
    const float w = from.m_headWidth;
    if (w <= 0.0f)
        return reversed ? m_p3 : 0.0f;
    const float t = x / w;
    // Reversed, 0 lands at the far end of the tail and the head's end on P3: x 0.1 in a head of
    // 0.4, with P3 0.8 and tail 0.2, gives 0.8 + 0.75 * 0.2 = 0.95.
    return reversed ? place(m_p3, 1.0f - t, m_tailWidth) : t * m_headWidth;
}

void TrapazoidPoints::reset()
{
    // The bounds are virtual: called in a constructor, as SatPoints does, this uses that class's
    // own bounds, not those of a class derived from it.
    setPoints(outerLow(), innerLow(), innerHigh(), outerHigh());
}

void TrapazoidPoints::clampOuterPoints(float low, float high)
{
    setPoints(std::max(m_p0, low), m_p1, m_p2, std::min(m_p3, high));
}

bool TrapazoidPoints::operator==(const TrapazoidPoints &other) const
{
    // The wrapped flag and the widths are not compared.
    return m_p0 == other.m_p0 && m_p1 == other.m_p1 && m_p2 == other.m_p2 && m_p3 == other.m_p3;
}

