#pragma once

#include <cstdint>

#include "CfaPattern.h"
#include "ChromaFilterBank.h"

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
// ComputeChromaBlendWeights; other values use the fixed weights 0.25 / 0.75,
// except the energy and homogeneity modes (-1, -3), which are not available
// and fail the block with a log line. False for a block under 11 pixels, or
// when the planes cannot be had.
bool LumaChromaDemosaicBlock(BFImageBuffer& block, CfaPattern pattern, int32_t packedLayout, int32_t separable,
                             float weightMode, ChromaFilterBank bank);
