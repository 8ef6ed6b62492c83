#pragma once

#include <QString>

#include "ParameterMap.h"

namespace amplon {

// Readers of one value of a parameter map. A missing key, a value that does
// not convert, and a number that is not finite (maps come from files and
// from the host) all read as missing: 0, 0.0, false or an empty text.

// A new settings map holding the three multi-language entries ("SEls",
// "SElc", "SEld"), each an empty QVariantMap.
ParameterMap emptySettingParameters();

double parameterAsDouble(ParameterMap const& parameters, int key);
float parameterAsFloat(ParameterMap const& parameters, int key);
// Numbers outside the int range read as missing too.
int parameterAsInt(ParameterMap const& parameters, int key);
bool parameterAsBool(ParameterMap const& parameters, int key);
QString parameterAsString(ParameterMap const& parameters, int key);
// An amount of 0 .. 100 ("Sharpen Amount", "Grain Amount", ...), clamped.
int parameterAsAmount(ParameterMap const& parameters, int key);

} // namespace amplon
