#pragma once

#include <cstdint>

#include "CfaPattern.h"

class BFImageBuffer;

// Helpers that split a raw mosaic into per-colour planes and measure its noise.
// Planes are single-channel 16-bit buffers; the mosaic's value of a pixel is its
// first sample. Pattern colours are read at [y mod n][(x - left) mod n] for the
// plane helpers and at [y mod n][x mod n] for the noise measure.

// Each mosaic sample goes into the plane of its colour (colours outside 0..3
// are skipped); along each row the plane of column j's colour also receives at
// column j + 1 the mean of the samples at j and j + 2, and the row ends are
// filled from their neighbours. Throws std::invalid_argument unless the mosaic
// and planes have 16-bit samples, every plane covers the mosaic's area and the
// pattern holds n entries in each of its n rows.
void SplitCfaPlanes(BFImageBuffer const& mosaic,
                    BFImageBuffer& plane0,
                    BFImageBuffer& plane1,
                    BFImageBuffer& plane2,
                    BFImageBuffer& plane3,
                    CfaPattern const& pattern);

// Fills the rows of a plane that its colour does not occupy with the mean of
// the rows above and below, then completes the first and last rows and columns
// from their neighbours. Nothing happens for a plane that is not 16-bit or for
// a malformed pattern.
void FillCfaPlaneRows(BFImageBuffer& plane, CfaPattern const& pattern, int32_t colour);

// Deviation of every colour-c sample, inside a margin of window + 1 (top, left)
// and window (bottom, right), from the mean of the colour-c samples of the
// (2 window + 1)^2 square around it. level receives one more than the first
// histogram bin of floor(|deviation|) at which the cumulative count reaches
// (1 - fraction) of all deviations (65535 when none does); the result is their
// root mean square (0 when there are none). The mosaic must have 16-bit
// samples and the pattern n entries in each of its n rows
// (std::invalid_argument otherwise).
float CfaChannelNoise(BFImageBuffer const& mosaic,
                      int32_t colour,
                      CfaPattern const& pattern,
                      int window,
                      float& level,
                      float fraction);
