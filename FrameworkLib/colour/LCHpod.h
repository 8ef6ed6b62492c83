#pragma once

#include "HuePoints.h"
#include "LumPoints.h"
#include "SatPoints.h"

#include <memory>

// One colour range: membership curves over hue, saturation and lightness. A
// new one spans the whole of every axis.
struct LCHpod
{
    HuePoints hue;
    SatPoints sat;
    LumPoints lum;

    // The points and widths of the three curves (note the order).
    void setCurves(const LumPoints &lumCurve, const SatPoints &satCurve, const HuePoints &hueCurve)
    {
        lum = lumCurve;
        sat = satCurve;
        hue = hueCurve;
    }

    // The process-wide whole-axes constraint.
    static const LCHpod &defaultConstraint();

    bool operator==(const LCHpod &other) const
    {
        return hue == other.hue && sat == other.sat && lum == other.lum;
    }
    bool operator!=(const LCHpod &other) const { return !(*this == other); }
};

using LCHpodPtr = std::shared_ptr<LCHpod>;
