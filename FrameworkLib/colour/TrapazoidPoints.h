#pragma once

// A trapezoid membership curve over one colour axis, by four points: where
// membership starts to rise (P0), where full membership starts (P1) and ends
// (P2), and where it has fallen back to none (P3). An ordinary curve has
// P0 <= P1 <= P2 <= P3; a wrapped one keeps full membership at both ends of
// the axis (P2 <= P3 <= P0 <= P1). Each axis fixes its bounds: the inner
// range holds full membership, the outer one lets the rise begin below it and
// the fall end above it. Display units are what the user sees.
class TrapazoidPoints
{
public:
    TrapazoidPoints() = default;
    virtual ~TrapazoidPoints();

    TrapazoidPoints(const TrapazoidPoints &) = default;
    TrapazoidPoints &operator=(const TrapazoidPoints &) = default;

    virtual float displayOuterLow() const = 0;
    virtual float displayInnerLow() const = 0;
    virtual float displayInnerHigh() const = 0;
    virtual float displayOuterHigh() const = 0;
    virtual float outerLow() const = 0;
    virtual float innerLow() const = 0;
    virtual float innerHigh() const = 0;
    virtual float outerHigh() const = 0;

    // False only while full membership spans the whole inner range.
    virtual bool isRestricting() const;
    // Clamps the points into their bounds, repairs their order (mirroring a
    // start beyond its neighbour, or making a wrapped curve when the full part
    // is inverted) and computes the widths. False when the result is still
    // out of order; the points are stored all the same.
    virtual bool setPoints(float p0, float p1, float p2, float p3);
    // The points in display units.
    virtual bool setDisplayPoints(float p0, float p1, float p2, float p3);
    // setDisplayPoints; on success the stored points are written back in
    // display units, otherwise the arguments stay as they were.
    virtual bool updateDisplayPoints(double &p0, double &p1, double &p2, double &p3);
    // Linear trapezoid value in 0..1; smoothMembership when smooth is not 0.
    virtual float membership(int smooth, float x) const;
    // A tanh-shaped value between -1 and 1, not clamped outside the curve.
    virtual float smoothMembership(float x) const;
    // x placed in the same one of the five segments (head, rise, full, fall,
    // tail) of `from` and of this curve, linearly; reversed, this curve's
    // segments are taken in the opposite order.
    virtual float mapValue(const TrapazoidPoints &from, bool reversed, float x) const;

    float membership(float x) const { return membership(0, x); }

    // The reading rule of colour edits and presets: each point clamped into
    // the outer bounds, then raised to the one before it, stored as an
    // ordinary curve.
    void setOrderedPoints(float p0, float p1, float p2, float p3);

    // The whole axis: outer low, inner low, inner high, outer high.
    void reset();
    // P0 raised to `low`, P3 lowered to `high`, the points set again.
    void clampOuterPoints(float low, float high);
    // Display units per internal unit.
    float displayFactor() const;

    float riseStart() const { return m_p0; }
    float fullStart() const { return m_p1; }
    float fullEnd() const { return m_p2; }
    float fallEnd() const { return m_p3; }
    float min() const { return m_p0; }
    float low() const { return m_p1; }
    float high() const { return m_p2; }
    float max() const { return m_p3; }
    float lowerBound() const { return outerLow(); }
    float upperBound() const { return outerHigh(); }

    bool isWrapped() const { return m_wrapped; }
    float headWidth() const { return m_headWidth; }
    float riseWidth() const { return m_riseWidth; }
    float fullWidth() const { return m_fullWidth; }
    float fallWidth() const { return m_fallWidth; }
    float tailWidth() const { return m_tailWidth; }
    float rangeEnd() const { return m_rangeEnd; }

    // Compares the four points (float comparison).
    bool operator==(const TrapazoidPoints &other) const;
    bool operator!=(const TrapazoidPoints &other) const { return !(*this == other); }

protected:
    static constexpr float kMinimumWidth = 1e-4f;

    void storePoints(float p0, float p1, float p2, float p3);
    // The widths of an ordinary curve from its points.
    virtual void updateWidths();

    bool m_wrapped = false;
    float m_headWidth = 0.0f;
    float m_riseWidth = 0.0f;
    float m_fullWidth = 0.0f;
    float m_fallWidth = 0.0f;
    float m_tailWidth = 0.0f;
    float m_rangeEnd = 1.0f;
    float m_p0 = 0.0f;
    float m_p1 = 0.0f;
    float m_p2 = 1.0f;
    float m_p3 = 1.0f;
};
