#pragma once

#include <utility>

struct IntRect;
class MediaParams;

// When the film looks' neighbourhood effects run and how far they reach.
// Radii are in pixels of the given image area and grow with its mean
// dimension D = (width + height) / 2. Slider values are taken within their
// control ranges (values outside at the nearest end, values that are not
// numbers as 0), since edits come from sidecars and presets.

// "IRen" is on and the infrared colour contrast "IRco" is above 0.
bool infraredActive(MediaParams const& params);
// 0 when "IRho" < 1; otherwise max(1, D x "IRhg" x 0.0002).
float infraredHalationRadius(MediaParams const& params, IntRect const& area);
// clamp("CFbo" x 0.01 + 0.6 push, 0, 1).
float focusBlurOpacity(MediaParams const& params);
// "FOen" is on and the blur opacity is above 0.
bool focusBlurActive(MediaParams const& params);
// 0 when the blur is off; otherwise between the grain-sized 0.4 x grain size
// at zero opacity and D x 0.05 x e("CFbr") at full opacity, where e rises
// from 0 at radius 0 through 0.2 at 50 to 1 at 100.
float focusBlurRadius(MediaParams const& params, IntRect const& area);
// (radius in pixels, relative radius): (0, 0) when "CFsa" <= 0; otherwise
// relative = "CFsr" x 0.000025 and radius = D x relative.
std::pair<float, double> focusSharpenRadius(MediaParams const& params, IntRect const& area);
