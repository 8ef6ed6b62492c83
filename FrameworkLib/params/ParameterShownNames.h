#pragma once

#include <QString>

// The name the control that edits a parameter shows, as its panel labels it
// ("Brightness" for the manual noise reduction's luminance slider, where the
// registry says "Denoise Brightness"): registered when the control is made,
// it is the one name a step made with that control goes by, in the History
// panel, the Edit menu and the notices. Any thread.
namespace ParameterShownNames {

// The first name a key is given stays (a control made again, or a second
// control of the key, names it alike). An empty name names nothing.
void set(int key, const QString& name);
// Empty when no control named the key.
QString of(int key);
// Forgets every name (tests).
void clear();

} // namespace ParameterShownNames
