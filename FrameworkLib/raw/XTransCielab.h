#pragma once

#include <cstdint>
#include <vector>

// Converts count pixels of three 16-bit linear-light channels (sRGB primaries,
// D65) to scaled CIELab for the X-Trans homogeneity measure: L * 64, a * 64,
// b * 64 in signed 16 bits. labCurve is the cube-root table of the work image
// (65536 entries); nothing is written when it is empty.
void xtransCielab(const uint16_t* rgb, int16_t* lab, int count, const std::vector<float>& labCurve);

// The cube-root table with its linear toe: entry k is f(k / 65535) of the
// CIELab formulas. Throws std::bad_alloc.
std::vector<float> xtransLabCurve();
