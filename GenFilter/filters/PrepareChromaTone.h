#pragma once

// The tone-mapped, gamma-encoded copy of n Y, U, V pixels (three floats
// each) in which the denoise measures colour edges: back to RGB, each channel
// through the tone spline and a 1 / 1.8 power (negative values unchanged),
// and forward to Y, U, V again (BT.601).
void PrepareChromaTone(float const* input, float* output, int n);
