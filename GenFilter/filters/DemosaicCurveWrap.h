#pragma once

class BFImageBuffer;

// The perceptual curve around the CPU demosaic methods, from the one
// process-wide set of DemosaicToneTables: every sample s of the buffer
// becomes Tenc[T0[s]] (base tone curve, then sRGB encoding) before a method
// and Tinv[Tdec[s]] after it succeeded.
void EncodeForDemosaic(BFImageBuffer& buffer);
void DecodeAfterDemosaic(BFImageBuffer& buffer);
