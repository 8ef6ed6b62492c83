#pragma once

#include "TrapazoidPoints.h"

// Membership over hue, in radians from 0 to 2π (degrees on display). The
// curve runs around the circle: its rise may start before 2π and end after 0.
class HuePoints : public TrapazoidPoints
{
public:
    static constexpr float kTwoPi = 6.2831855f;

    HuePoints() { reset(); }

    float displayOuterLow() const override { return 0.0f; }
    float displayInnerLow() const override { return 0.0f; }
    float displayInnerHigh() const override { return 360.0f; }
    float displayOuterHigh() const override { return 360.0f; }
    float outerLow() const override { return 0.0f; }
    float innerLow() const override { return 0.0f; }
    float innerHigh() const override { return kTwoPi; }
    float outerHigh() const override { return kTwoPi; }

    // Always true: around the circle every order of the points has a meaning.
    bool setPoints(float p0, float p1, float p2, float p3) override;

    // h − P0 brought into 0 .. 2π.
    float relativeHue(float h) const;
    // Recomputes the offsets from P0 and the widths.
    void updateSegments();
    // Membership in 0..1 around the circle.
    float hueMembership(float h) const;
    // The same shape with its rise starting at hue 0.
    static HuePoints normalized(const HuePoints &source);
    // On a normalized curve: hue h on the normalized `source` (shifted by
    // sourceOffset) placed on this one (shifted by targetOffset).
    float mapHue(const HuePoints &source, bool reversed, float h, float sourceOffset, float targetOffset) const;

    float riseSpan() const { return m_riseSpan; }
    float fullEndOffset() const { return m_fullEndOffset; }
    float fallEndOffset() const { return m_fallEndOffset; }

    // An angle moved by whole turns into 0 .. 2π (2π itself stays).
    static float wrapped(float angle);
    float circularMembership(float hue) const { return hueMembership(hue); }

protected:
    void updateWidths() override { updateSegments(); }

private:
    float m_riseSpan = 0.0f;
    float m_fullEndOffset = 0.0f;
    float m_fallEndOffset = 0.0f;
};
