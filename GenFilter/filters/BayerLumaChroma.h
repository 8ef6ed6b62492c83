#pragma once

#include <cstdint>
#include <vector>

#include "CfaPattern.h"
#include "ChromaFilterBank.h"
#include "IntRect.h"

class BFImageBuffer;

// The production Bayer demosaic (luma-chroma demultiplexing): the mosaic is
// luma plus a chroma signal modulated at (pi, pi) and a second one modulated
// at (pi, 0) and (0, pi); small filters take the modulated components out,
// the row and column estimates of the second are blended per pixel by
// ComputeChromaBlendWeights, and red, green and blue follow from luma and the
// two chroma values. The image holds three 16-bit samples a pixel, each
// pixel's raw value in the sample of its own colour.

// Runs the block engine over 512-pixel blocks, each grown by 6 pixels and
// copied out of the incoming mosaic, then written back over the block; the
// result does not depend on the split. The image's outermost pixel
// ring keeps its samples. False, image untouched, for samples other than 16
// bits or a pattern NormaliseBayerPattern refuses; false when a block fails
// (blocks before it stay written).
bool DemosaicBayerLumaChromaTiled(BFImageBuffer& image, CfaPattern& pattern);

// The engine on one block, in place. packedLayout: the block's samples are one
// packed array of 3 samples a pixel from its top-left pixel, and every pixel
// is written; otherwise the block is addressed through the buffer and its
// outer ring is kept. separable (or a non-zero bank kind) selects the slot
// filters over the two-dimensional kernels. weightMode -2 blends with
// ComputeChromaBlendWeights, -1 with the energy weights (the share of the
// column energy of the bank's 11-tap band-pass), -3 with the homogeneity
// weights (ComputeHomogeneityWeights); other values use the fixed weights
// 0.25 / 0.75. False for a block under 11 pixels, or when the planes cannot
// be had.
bool LumaChromaDemosaicBlock(BFImageBuffer& block, CfaPattern pattern, int32_t packedLayout, int32_t separable,
                             float weightMode, ChromaFilterBank bank);

// The (luma, chroma 1, chroma 2) triples, times 6400 and truncated, that the
// demultiplexing gives with all of the second chroma taken from the
// horizontal estimate (horizontal) or from the vertical one (vertical); the
// planes cover area, indexed from its top-left. Codes other than 0-2 give
// zero triples.
void BuildLumaChromaTriples(std::vector<float> const& M, std::vector<float> const& C1, std::vector<float> const& C2h,
                            std::vector<float> const& C2v, CfaPattern const& pattern, IntRect const& area,
                            std::vector<int32_t>& horizontal, std::vector<int32_t>& vertical);

// The weight of the horizontal estimate from the homogeneity of the two
// candidates (AhdHomogeneityMap, 3 x 3 sums of the counts): 1 where the
// horizontal candidate counts more homogeneous neighbours, 0 where the
// vertical does, 0.5 on a tie.
void ComputeHomogeneityWeights(std::vector<int32_t> const& horizontal, std::vector<int32_t> const& vertical, int w,
                               int h, std::vector<float>& E);
