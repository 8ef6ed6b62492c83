#include "BrushResponseCurve.h"

#include <QtGlobal>

double BrushResponseCurve::map(double v) const
{
    // Single precision, as the painted values have always been worked out:
    // a slider's 75 lands a hair under the half that would round it up.
    const float x = qBound(0.0f, float(v) * 0.01f, 1.0f);
    if (linear)
        return x;
    const float fa = float(a);
    const float fb = float(b);
    return qBound(0.0f, fa / (1.0f - x - fb) + fb, 1.0f);
}

const BrushResponseCurve& BrushResponseCurve::size()
{
    static const BrushResponseCurve curve(0.56, -0.4);
    return curve;
}

const BrushResponseCurve& BrushResponseCurve::feathering()
{
    static const BrushResponseCurve curve(1.3125, 1.75);
    return curve;
}

const BrushResponseCurve& BrushResponseCurve::flow()
{
    static const BrushResponseCurve curve(4.0 / 9.0, -1.0 / 3.0);
    return curve;
}
