#pragma once

#include <cstdint>

// The basic panel's haze removal on planar rows.
namespace Dehaze {

// The strength of haze level h (-100..100): sign(h) * 0.2 * (|h| / 100)^1.75,
// 0 for 0, written into strength. Always true.
bool setupDehaze(float& strength, double hazeLevel);

// In place on n pixels of three planes of linear RGB with samples up to
// maxValue: the hue-preserving offset of strength * maxValue, chroma held to
// factor times each pixel's own. The strength is the haze level's engine value,
// added in linear light as the automatic analysis adds it: a negative one
// takes a veil away (what the haze estimate asks for), a positive one lays
// one on. Strength 0 leaves the rows as they are.
void dehazeRows(float* red, float* green, float* blue, int64_t n, float maxValue, float strength, float factor);

}  // namespace Dehaze
