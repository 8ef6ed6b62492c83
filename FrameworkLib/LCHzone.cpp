/*
 * Multiplies three trapezoid values, so a single curve at 0 excludes the pixel; the hue is
 * compared as given, without wrapping.
 */
#include "LCHzone.h"

LCHzone::LCHzone(const HuePoints &hue_, const SatPoints &sat_, const LumPoints &lum_)
    : hue(hue_), sat(sat_), lum(lum_)
{
}

float LCHzone::curveValue(const TrapazoidPoints &curve, float x)
{
    if (!curve.isRestricting())
        return 1.0f;
    if (x >= curve.low() && x <= curve.high())
        return 1.0f;
    // With min 0.2 and low 0.4, x 0.3 gives 0.5. The low and min test prevents division by zero.
    if (x < curve.low())
        return x <= curve.min() || curve.low() <= curve.min() ? 0.0f : (x - curve.min()) / (curve.low() - curve.min());
    return x >= curve.max() || curve.max() <= curve.high() ? 0.0f : (curve.max() - x) / (curve.max() - curve.high());
}

float LCHzone::membership(float lightness, float chroma, float hueAngle) const
{
    return curveValue(hue, hueAngle) * curveValue(sat, chroma / 100.0f) * curveValue(lum, lightness / 100.0f);
}
