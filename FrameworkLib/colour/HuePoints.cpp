/*
 * Shapes a trapezoid of membership over the hue circle from four angles and evaluates it.
 * setPoints settles points that overlap or run backwards, stores them and only then calls
 * updateSegments, which derives the spans from P0 that hueMembership reads. normalized turns a
 * curve so that its rise starts at 0, the form mapHue needs to carry a hue from one curve to
 * another.
 */
#include "HuePoints.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr float kTwoPi = HuePoints::kTwoPi;

// One turn added when negative, then one taken away when above 2π.
float intoCircle(float a)
{
    if (a < 0.0f)
        a += kTwoPi;
    if (a > kTwoPi)
        a -= kTwoPi;
    return a;
}

float clampedToCircle(float a)
{
    return std::min(std::max(a, 0.0f), kTwoPi);
}

} // namespace

bool HuePoints::setPoints(float g0, float g1, float g2, float g3)
{
    m_rangeEnd = kTwoPi;
    m_wrapped = false;
    float p0 = clampedToCircle(g0);
    const float p1 = clampedToCircle(g1);
    const float p2 = clampedToCircle(g2);
    float p3 = clampedToCircle(g3);
    if (std::fabs(g0 - g1) < kMinimumWidth)
        p0 = p1;
    if (std::fabs(g2 - g3) < kMinimumWidth)
        p3 = p2;

    // Measured forwards from P1: the full end, the fall end and the rise start.
    const float s = p0 - p1;
    // Ends up above 0 and at most a full turn, so P0 equal to P1 counts as a rise of no width, not
    // as a whole circle.
    float u0 = s <= 0.0f ? s + kTwoPi : s;
    float u2 = p2 - p1;
    if (u2 < 0.0f)
        u2 += kTwoPi;
    float u3 = p3 - p1;
    if (u3 < 0.0f)
        u3 += kTwoPi;
    bool riseMoved = false;
    if (u3 >= u2 && s <= 0.0f) {
        // With points at 10°, 60°, 100° and 40° the fall would end past the rise start (340°
        // against 310° from P1), so both move to the midpoint, 25°.
        if (u3 > u0) {
            u0 = u3 = (u0 + u3) / 2.0f;
            riseMoved = true;
        }
    } else if (u3 < u2 && s <= 0.0f) {
        // P3 lies short of P2 here. If the rise is wider than that gap, P3 is mirrored beyond P2:
        // 50°, 100°, 200°, 180° puts it at 220°.
        u3 = (kTwoPi - u0) > (u2 - u3) ? 2.0f * u2 - u3 : u0;
    } else if (u3 < u2) {
        const float m = (u2 + kTwoPi) / 2.0f;
        const float h = (kTwoPi - u2) / 2.0f;
        const float q0 = u0 < h ? kTwoPi - u0 : m;
        const float q3 = u2 - u3 < h ? 2.0f * u2 - u3 : m;
        u3 = q0 < q3 ? m : q3;
    }
    const auto onCircle = [](float a) {
        if (a > kTwoPi)
            return a - kTwoPi;
        if (a < 0.0f)
            return a + kTwoPi;
        return a;
    };
    p3 = onCircle(p1 + u3);
    if (riseMoved)
        p0 = onCircle(p1 + u0);
    float q1 = p1, q2 = p2;
    // P0 and P3 may have moved, so closeness is tested again, now drawing the inner points onto
    // the outer ones.
    if (std::fabs(p0 - q1) < kMinimumWidth)
        q1 = p0;
    if (std::fabs(q2 - p3) < kMinimumWidth)
        q2 = p3;
    storePoints(p0, q1, q2, p3);
    updateSegments();
    return true;
}

void HuePoints::updateSegments()
{
    // Differences run forwards round the circle: a rise from 350° to 10° gives -340°, hence 20°.
    m_riseSpan = intoCircle(m_p1 - m_p0);
    m_fullEndOffset = intoCircle(m_p2 - m_p0);
    m_fallEndOffset = intoCircle(m_p3 - m_p0);
    const auto width = [](float w) { return w < kMinimumWidth ? 0.0f : w; };
    m_riseWidth = width(m_riseSpan);
    m_fullWidth = width(m_fullEndOffset - m_riseSpan);
    m_fallWidth = width(m_fallEndOffset - m_fullEndOffset);
    m_headWidth = m_p0;
    m_tailWidth = kTwoPi - m_p3;
}

float HuePoints::relativeHue(float h) const
{
    return intoCircle(h - m_p0);
}

// Points at 350°, 10°, 40°, 60° give offsets 20°, 50°, 70°: hue 0° lies 10° into the rise and
// yields 0.5, hue 200° yields 0.
float HuePoints::hueMembership(float h) const
{
    const float rel = relativeHue(h);
    float m;
    if (rel < m_riseSpan)
        m = m_riseWidth == 0.0f ? 0.0f : rel / m_riseWidth;
    else if (rel <= m_fullEndOffset)
        m = 1.0f;
    else if (rel <= m_fallEndOffset)
        m = m_fallWidth == 0.0f ? 0.0f : 1.0f - (rel - m_fullEndOffset) / m_fallWidth;
    else
        m = 0.0f;
    // NaN counts as no membership.
    return m > 0.0f ? std::min(m, 1.0f) : 0.0f;
}

HuePoints HuePoints::normalized(const HuePoints &source)
{
    HuePoints result;
    result.setPoints(0.0f, 0.0f, kTwoPi, kTwoPi);
    const auto from = [&](float p) {
        const float d = p - source.m_p0;
        return d < 0.0f ? d + kTwoPi : d;
    };
    result.setPoints(0.0f, from(source.m_p1), from(source.m_p2), from(source.m_p3));
    return result;
}

float HuePoints::mapHue(const HuePoints &source, bool reversed, float h, float sourceOffset,
                        float targetOffset) const
{
    float rel = h - sourceOffset;
    if (rel > kTwoPi)
        rel -= kTwoPi;
    if (rel < 0.0f)
        rel += kTwoPi;
    float mapped;
    // With the source's P3 at 180° and this one's at 90°, a hue at 270° is halfway along the
    // source's tail and lands at 225°.
    if (rel > source.m_p3)
        mapped = source.m_tailWidth <= 0.0f ? m_p3
                                            : m_p3 + (rel - source.m_p3) / source.m_tailWidth * m_tailWidth;
    else
        mapped = mapValue(source, reversed, rel);
    mapped += targetOffset;
    if (mapped > kTwoPi)
        mapped -= kTwoPi;
    if (mapped < 0.0f)
        mapped += kTwoPi;
    return mapped;
}

float HuePoints::wrapped(float angle)
{
    if (!std::isfinite(angle))
        return 0.0f;
    if (angle >= 0.0f && angle <= kTwoPi)
        return angle;
    // Floor makes negative angles work too: -90° counts as -1 turn and becomes 270°. The clamp
    // below absorbs rounding at the ends.
    const float turns = std::floor(angle / kTwoPi);
    const float result = angle - turns * kTwoPi;
    return result < 0.0f ? 0.0f : (result > kTwoPi ? kTwoPi : result);
}

