#pragma once

#include <vector>

class AbortTester;
class BFImageBuffer;

// Demosaics the output tile of a 6x6 X-Trans mosaic by homogeneity-directed
// interpolation (single pass) on the linear raw scale.
// Single-threaded: run tiles concurrently for parallelism.
//
// source: the mosaic, one 16-bit sample per pixel, covering output's area.
// output: 16-bit samples, at least 3 per pixel (R, G, B as samples 0..2).
// pattern: 6x6, pattern[row][col] colour code (0 red, 1 or 3 green, 2 blue)
// anchored at image (0, 0).
//
// Returns false without touching output when an argument is unusable (null,
// source not one 16-bit sample per pixel, output not 16-bit with 3 samples per
// pixel or outside source, pattern not 6x6 with codes 0..3), or when the work
// memory cannot be had: 12 bytes per work pixel plus the interpolation planes,
// 50 bytes per pixel of the largest interpolation tile (at most 50 MiB).
// Abort throws RenderAbortException between steps; the tile may then be
// partly written.
bool AHDXTransFastFloat(BFImageBuffer* source,
                        BFImageBuffer* output,
                        const std::vector<std::vector<int>>& pattern,
                        AbortTester& abort);
