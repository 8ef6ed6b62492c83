#pragma once

#include <vector>

class BFImageBuffer;

// Edge-preserving smoothing: each output pixel is the weighted mean of the
// input pixels in a square window (radius windowRadius, at least 1); a
// neighbour's weight is its Gaussian spatial weight (sigmaS) times a range
// weight exp(-0.5 D / sigmaR^2) of the squared guide difference D (guide range
// 0..1), averaged in the interior over a (2 boxRadius + 1)^2 patch so that
// pixels weigh each other by how alike their neighbourhoods are.

// Planes of W x H floats, row-major. output may be the same vector as input or
// guide (it is written last). True for W x H = 0 (nothing written). False, with
// output untouched, for negative sizes, planes holding fewer than W x H values
// or when the work memory cannot be had.
bool PatchRangeFilterPlane(std::vector<float> const& input,
                           std::vector<float>& output,
                           std::vector<float> const& guide,
                           int width,
                           int height,
                           float sigmaS,
                           float sigmaR,
                           int boxRadius,
                           int windowRadius);

// image (filtered in place) and guide: three interleaved 32-bit float samples a
// pixel; D is the mean of the three squared channel differences. False, with
// image untouched, when the areas differ in width or height, a buffer is not
// float RGB, or the work memory cannot be had.
bool PatchRangeFilterRgb(BFImageBuffer& image,
                         BFImageBuffer const& guide,
                         int boxRadius,
                         int windowRadius,
                         float sigmaS,
                         float sigmaR);

// table[i] = exp(-x i / (n - 1)) for i = 0..n-1 (1 when n = 1); the table is
// grown to n entries when shorter. Returns the last value written, x itself
// when n <= 0.
float FillExponentialDecay(std::vector<float>& table, int n, float x);
