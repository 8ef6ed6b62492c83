#pragma once

#include "HuePoints.h"
#include "LumPoints.h"
#include "SatPoints.h"

#include <memory>

// One colour range: membership curves over hue, saturation and lightness.
struct LCHpod
{
    HuePoints hue;
    SatPoints sat;
    LumPoints lum;

    bool operator==(const LCHpod &other) const
    {
        return hue == other.hue && sat == other.sat && lum == other.lum;
    }
    bool operator!=(const LCHpod &other) const { return !(*this == other); }
};

using LCHpodPtr = std::shared_ptr<LCHpod>;
