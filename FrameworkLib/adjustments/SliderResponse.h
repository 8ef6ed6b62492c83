#pragma once

// The response of the adjustment sliders (-100..100) whose engine value
// needs fine control near 0: value = range * (position / 100)^1.75, signed.
bool sliderToValue(float& out, double range, double position);
// The reverse, in single precision; positions below 1 in magnitude give 0.
float valueToSlider(double range, double value);
// Adds offset to count linear RGB pixels (three arrays, changed in place),
// each component held to 0..maximum, keeping each pixel's hue and letting
// its chroma grow to at most maxChromaRatio times its own.
void applyHuePreservingOffset(float* r, float* g, float* b, int count, float maximum, float offset,
                              float maxChromaRatio);
