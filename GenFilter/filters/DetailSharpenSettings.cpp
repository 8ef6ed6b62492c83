/*
 * Reads five edit values by their four-character codes and holds the numbers to fixed ranges
 * before they become floats: an amount of 200 turns into 150, a radius of 0.2 into 0.5.
 */
#include "DetailSharpenSettings.h"

#include "EditValue.h"

#include <algorithm>

DetailSharpenSettings DetailSharpenSettings::Read(MediaParams const& params)
{
    DetailSharpenSettings s;
    s.enabled = EditValue::readBool(params, fourCharCode("CFsh"));
    s.amount = float(std::clamp(EditValue::readInt(params, fourCharCode("CFdg")), 0, 150));
    s.radius = float(std::clamp(EditValue::readDouble(params, fourCharCode("CFdr")), 0.5, 5.0));
    s.detail = float(std::clamp(EditValue::readInt(params, fourCharCode("CFda")), 0, 100));
    s.masking = float(std::clamp(EditValue::readInt(params, fourCharCode("CFdh")), 0, 100));
    return s;
}
