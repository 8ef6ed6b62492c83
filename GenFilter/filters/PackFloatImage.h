#pragma once

class BFImageBuffer;

// Writes the float samples of source into an 8-bit or 16-bit destination
// over the intersection of their areas and the smaller channel count: each
// sample clamped to 0..1 and stored as floor(v * max + 0.5), after the power
// gamma(source) / gamma(destination) on the colour channels when the two
// colour spaces' gammas differ. The source is only read: it may be a cached
// stage result. False, nothing written, for a source that is not float or a
// destination that is neither 8 nor 16 bits.
bool packFloatImage(const BFImageBuffer& source, BFImageBuffer& destination);
