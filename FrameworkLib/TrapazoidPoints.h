#pragma once

// A trapezoid membership curve over one colour axis: full membership between
// the inner points low and high, falling to none at the outer points min and
// max. The axis bounds are the class's outer defaults; its inner defaults
// span the whole axis.
class TrapazoidPoints
{
public:
    TrapazoidPoints(float lowerBound, float defaultLow, float defaultHigh, float upperBound);
    virtual ~TrapazoidPoints();

    TrapazoidPoints(const TrapazoidPoints &) = default;
    TrapazoidPoints &operator=(const TrapazoidPoints &) = default;

    float min() const { return m_min; }
    float low() const { return m_low; }
    float high() const { return m_high; }
    float max() const { return m_max; }

    float lowerBound() const { return m_lowerBound; }
    float upperBound() const { return m_upperBound; }

    // Stores the points clamped into the bounds and kept in order; points
    // already inside the bounds and in order are stored unchanged.
    virtual void setPoints(float min, float low, float high, float max);
    void reset();
    // False while the inner points span the whole axis.
    bool isRestricting() const;

    // Membership in 0..1: 0 below the lower bound and outside min..max,
    // rising from min to low, 1 from low to high, falling to max; when high
    // lies on the upper bound, 1 beyond it too. A segment of no width is a step.
    virtual float membership(float x) const;
    // x placed in the same one of the five segments (lower bound, min, low,
    // high, max, upper bound) of `from` and this; reversed, this one's
    // segments are taken in the opposite order. A segment of `from` without
    // width gives the start of this one's; beyond the bounds the offset from
    // the nearest bound is kept.
    virtual float mapFrom(const TrapazoidPoints &from, bool reversed, float x) const;
    // min raised to `lower`, max lowered to `upper`, the points set again.
    void clampOuterPoints(float lower, float upper);

    // Compares the four points (float comparison).
    bool operator==(const TrapazoidPoints &other) const;
    bool operator!=(const TrapazoidPoints &other) const { return !(*this == other); }

protected:
    float clamped(float value) const;
    void storePoints(float min, float low, float high, float max);

private:
    float m_lowerBound;
    float m_defaultLow;
    float m_defaultHigh;
    float m_upperBound;
    float m_min;
    float m_low;
    float m_high;
    float m_max;
};
