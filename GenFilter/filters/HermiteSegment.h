#pragma once

// The cubic Hermite basis at x on the piece [x0, x1] (a piece of zero width
// takes its start). value() blends the end values and tangents.
class HermiteSegment
{
public:
    HermiteSegment(float x, float x0, float x1)
        : d(x1 - x0)
        , t(d > 0.0f ? (x - x0) / d : 0.0f)
    {
    }

    float value(float y0, float m0, float y1, float m1) const
    {
        float const t2 = t * t;
        float const t3 = t2 * t;
        return (2.0f * t3 - 3.0f * t2 + 1.0f) * y0 + (t3 - 2.0f * t2 + t) * d * m0 + (-2.0f * t3 + 3.0f * t2) * y1 +
               (t3 - t2) * d * m1;
    }

private:
    float d;
    float t;
};
