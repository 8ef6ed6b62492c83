#pragma once

#include "CfaPattern.h"

class AbortTester;
class BFImageBuffer;

// The luma-chroma Bayer demosaic over a whole area at once, from a
// single-sample 16-bit mosaic into a separate RGB buffer. A 3-tap high-pass
// along both axes takes out the chroma the pattern puts at (pi, pi); a 5-tap
// high-pass along one axis and a 3-tap low-pass along the other take out the
// second chroma, once from each axis, and the two estimates are blended per
// pixel by ComputeChromaBlendWeights; the rest is luma. The pattern is used as
// given (n rows of at least n entries; 0 red, 1 green, 2 blue; other codes
// give black pixels).

// Float form, in the perceptual curve domain of the shared demosaic tables:
// reads the source over the destination grown by n on every side (clipped to
// the source) and writes every pixel of the destination. Asks the abort
// tester between passes and at every destination row (RenderAbortException;
// rows written so far stay, still in the curve domain).
//
// False, destination untouched, when the source is not one 16-bit sample a
// pixel, the destination not three or more 16-bit samples a pixel, the
// destination does not lie inside the source, the pattern is not square, the
// working area is under 11 x 11, or memory for the planes cannot be had.
bool DemosaicBayerLumaChroma(BFImageBuffer const& source, BFImageBuffer& destination, CfaPattern const& pattern,
                             AbortTester& abort);

// Integer twin on the raw 16-bit values (no curve domain): the same passes
// with every division truncated toward zero and the weights in units of
// 1/10000, over the area source and destination share, writing all but its
// outer two rows and columns. No abort checks. False, destination untouched,
// on the same refusals (the shared area under 11 x 11 in place of the
// working area).
bool DemosaicBayerLumaChromaFixed(BFImageBuffer const& source, BFImageBuffer& destination,
                                  CfaPattern const& pattern);
