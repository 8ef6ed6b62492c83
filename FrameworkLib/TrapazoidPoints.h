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
