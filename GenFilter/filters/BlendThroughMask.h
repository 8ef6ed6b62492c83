#pragma once

class BFImageBuffer;
struct IntRect;

// Mixes a layer image L over a base image B into output O, sample by sample
// (alpha included), over the output's area; all three are float images of the
// same layout with one or three colour channels, with or without alpha.
// Inside maskArea, where mask is given: O = B + (L - B) x (m / 32768) x I,
// samples above 32768 counting as full.
// Elsewhere the coverage is full when outsideCovered is set and none when it
// is clear: O = B without coverage, O = L with coverage at I >= 0.999999,
// else O = B + (L - B) x I. Mode 0 is the only mode. Throws
// std::invalid_argument for another mode or layout, or when L or B does not
// cover the output, so that the output is never left unwritten.
void BlendThroughMask(const BFImageBuffer &layer, const BFImageBuffer &base, const BFImageBuffer *mask,
                      const IntRect &maskArea, bool outsideCovered, int mode, float intensity, BFImageBuffer &output);
