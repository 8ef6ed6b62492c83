#pragma once

#include <cstdint>

// The basic panel's haze removal on planar rows.
namespace Dehaze {

// The strength of haze level h (-100..100): sign(h) * 0.2 * (|h| / 100)^1.75,
// 0 for 0, written into strength. Always true.
bool setupDehaze(float& strength, double hazeLevel);

// In place on n pixels of three planes with samples up to maxValue. A positive
// strength s removes a veil of s * factor of full scale and stretches the rest
// back to full scale; a negative one adds such a veil. Results stay within
// [0, maxValue]; strength 0 leaves the rows as they are.
void dehazeRows(float* red, float* green, float* blue, int64_t n, float maxValue, float strength, float factor);

}  // namespace Dehaze
