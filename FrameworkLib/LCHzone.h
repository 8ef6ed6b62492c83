#pragma once

#include "HuePoints.h"
#include "LumPoints.h"
#include "SatPoints.h"

#include <memory>

// A colour-range zone: membership curves over hue, saturation and
// lightness. A pixel's membership is the product of its three curve values.
class LCHzone
{
public:
    LCHzone(const HuePoints &hue, const SatPoints &sat, const LumPoints &lum);

    // CIE LCh (lightness 0..100, chroma, hue in radians). Lightness and
    // chroma are read on the curves' 0..1 scale as L / 100 and C / 100. A
    // curve that restricts nothing counts 1.
    float membership(float lightness, float chroma, float hue) const;

    // The trapezoid's value at x: 1 between low and high, falling linearly
    // to 0 at min and max.
    static float curveValue(const TrapazoidPoints &curve, float x);

    HuePoints hue;
    SatPoints sat;
    LumPoints lum;
};

using LCHzonePtr = std::shared_ptr<LCHzone>;
