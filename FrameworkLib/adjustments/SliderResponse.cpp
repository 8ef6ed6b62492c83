/*
 * Maps slider positions to engine values along a signed power curve and back, and offsets linear
 * RGB pixels without changing their hue. The offset takes lightness and chroma from the shifted
 * pixel and hue from the original one, both through LCH.
 */
#include "SliderResponse.h"

#include "ColorSpaceConversion.h"

#include <algorithm>
#include <cmath>

bool sliderToValue(float& out, double range, double position)
{
    if (position > 0.0)
        out = float(range * std::pow(position / 100.0, 1.75));
    else if (position < 0.0)
        out = float(-range * std::pow(-position / 100.0, 1.75));
    else
        out = 0.0f;
    return true;
}

float valueToSlider(double range, double value)
{
    // The inverse of the 1.75 power, 1 / 1.75.
    float const exponent = 0.5714286f;
    float position = value >= 0.0 ? 100.0f * std::pow(float(value / range), exponent)
                                   : -100.0f * std::pow(float(value / -range), exponent);
    // The negated test also turns NaN into 0, as when value and range are both 0.
    if (!(std::fabs(position) >= 1.0f))
        position = 0.0f;
    return position;
}

void applyHuePreservingOffset(float* r, float* g, float* b, int count, float maximum, float offset,
                              float maxChromaRatio)
{
    ColorSpaceConversion const& csc = ColorSpaceConversion::instance();
    auto held = [maximum](float v) { return std::min(std::max(v, 0.0f), maximum); };
    for (int i = 0; i < count; ++i)
    {
        float const original[3] = {r[i], g[i], b[i]};
        float const shifted[3] = {held(r[i] + offset), held(g[i] + offset), held(b[i] + offset)};
        float before[3], after[3], out[3];
        csc.linearRGBToLCH(original, before, 1, 3, 3);
        csc.linearRGBToLCH(shifted, after, 1, 3, 3);
        // A pixel without chroma gets ratio 1, which avoids a division by zero.
        float const ratio = before[1] > 0.0f ? after[1] / before[1] : 1.0f;
        if (ratio > maxChromaRatio)
            after[1] = before[1] * maxChromaRatio;
        // The shifted lightness and chroma at the original hue.
        float const lch[3] = {after[0], after[1], before[2]};
        csc.LCHToLinearRGBRun(lch, out, 1, 3, 3);
        // The way back from LCH can leave 0..maximum, so the result is clamped again.
        r[i] = held(out[0]), g[i] = held(out[1]), b[i] = held(out[2]);
    }
}
