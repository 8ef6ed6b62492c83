#pragma once

#include <vector>

class BFImageBuffer;

// Row helpers shared by the basic panel's pixel tasks, the temperature and
// tint conversion and the creative stages. Rows are planar float arrays.
namespace FilmSimulatorUtils
{

// True when every sample byte that inner addresses lies inside the bytes
// that outer addresses (half-open extents, strides and sample sizes
// counted), so that writing inner means writing into outer: a view of a
// sub-rectangle of the same buffer. False for separate memory, for buffers
// that only touch or partly overlap, and when either is empty.
bool containsMemoryOf(BFImageBuffer const& outer, BFImageBuffer const& inner);

// Saturation of n pixels in place: each pixel moves away from (or towards)
// its channel mean by factor, lowered per pixel so that no channel leaves
// [0, 1]; a factor within 1e-6 of 1 changes nothing. Then, when
// |secondAmount| >= 1e-6, the vibrance adjustment of the raw colour
// functions runs on the same rows with cubeRootTable and matrix.
void scaleSaturationRows(float* red,
                         float* green,
                         float* blue,
                         int n,
                         std::vector<float> const& cubeRootTable,
                         float const matrix[9],
                         float factor,
                         float secondAmount);

// out = matrix x min(in, clip) per pixel (row-major 3x3, negative results
// 0). When a channel was above its clip level, the result is rescaled so
// that its 0.3/0.6/0.1 brightness equals that of the matrix applied to the
// unclipped input, keeping the brightness of clipped highlights. The
// output rows may be the input rows. Nothing when n <= 0.
void applyClippedColourMatrix(float const* red,
                              float const* green,
                              float const* blue,
                              int n,
                              float const clipLevels[3],
                              float const matrix[9],
                              float* outRed,
                              float* outGreen,
                              float* outBlue);

}  // namespace FilmSimulatorUtils
