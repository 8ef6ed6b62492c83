#pragma once

#include <QString>

#include "FilterParameters.h"

namespace amplon {

// Readers of one value of a parameter map. A missing key, a value that does
// not convert, and a number that is not finite (maps come from files and
// from the host) all read as missing: 0, 0.0, false or an empty text.

// A new settings map holding the three multi-language entries ("SEls",
// "SElc", "SEld"), each an empty QVariantMap.
FilterParameters emptySettingParameters();

double parameterAsDouble(FilterParameters const& parameters, int key);
float parameterAsFloat(FilterParameters const& parameters, int key);
// Numbers outside the int range read as missing too.
int parameterAsInt(FilterParameters const& parameters, int key);
bool parameterAsBool(FilterParameters const& parameters, int key);
QString parameterAsString(FilterParameters const& parameters, int key);
// An amount of 0 .. 100 ("Sharpen Amount", "Grain Amount", ...), clamped.
int parameterAsAmount(FilterParameters const& parameters, int key);

} // namespace amplon
