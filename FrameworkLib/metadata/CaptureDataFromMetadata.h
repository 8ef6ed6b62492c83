#pragma once

#include <QString>

// Texts and numbers the metadata reader derives from capture values.

// The exposure time as the catalog shows it, from Exiv2's printed value:
// parentheses removed, a plain number of seconds becomes "%.1f s" ("2 s"
// gives "2.0 s"), anything else ("1/250 s") stays as printed.
QString exposureTimeFromPrinted(const QString& printed);
// The exposure time from a shutter time in seconds: "%.1f s" from 1 s up
// and for 0, "1/d s" for a standard shutter denominator d within 0.001 of
// 1/t, else t with 8 significant digits (single precision) and " s".
QString exposureTimeFromShutter(float seconds);
// The f-number of an APEX aperture value: 2^(a/2) to one decimal, halves
// away from zero (5.0 gives 5.7). 0 for values that give no finite number.
float fNumberFromApertureValue(double apex);
