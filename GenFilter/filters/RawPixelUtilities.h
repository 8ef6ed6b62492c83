#pragma once

#include "DemosaicOptions.h"
#include "GainOffsetNoiseModel.h"

class BFImageBuffer;

// sqrt(gain x clamp(level, 0, 1) + offset).
float NoiseSigma(GainOffsetNoiseModel const& model, float level);

// True when the noise at level 0.1, relative to that level, exceeds value.
bool IsBelowNoiseFloor(GainOffsetNoiseModel const& model, float value);

// Every sample of channels 0..2 of the destination becomes the source's sample
// at the same place limited to the range of its four direct neighbours (a
// missing neighbour at the area's edge is the sample itself). Nothing happens
// unless both buffers are 16-bit with three interleaved samples a pixel and the
// source covers the destination's area.
void ClampToCrossRange(DemosaicOptions const& options, BFImageBuffer const& source, BFImageBuffer& destination);

// Copies source into destination, then re-estimates channels 0 and 1 of the
// pixels at least 5 inside the destination's edges from weighted directional
// estimates, limited to the range of the 8 neighbours. Only the copy happens
// unless both are 16-bit RGB and the source covers the destination's area.
// Buffers of different layouts are refused by the copy (std::invalid_argument).
void DirectionalReestimate(DemosaicOptions const& options, BFImageBuffer const& source, BFImageBuffer& destination);
