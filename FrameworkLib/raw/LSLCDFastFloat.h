#pragma once

#include <vector>

class AbortTester;
class BFImageBuffer;
class DemosaicWorkBuffer;

// Demosaics the output tile of a 2x2 Bayer mosaic by luma-chroma
// demultiplexing: the mosaic, on its linear scale, is
// split into luma and two chroma carriers with small separable filters; the
// row and column estimates of the second carrier are blended per pixel
// towards the smoother direction. Single-threaded and SSE2-vectorised: run
// tiles concurrently for parallelism.
//
// source: the mosaic, one 16-bit sample per pixel, covering output's area.
// output: 16-bit samples, at least 3 per pixel (R, G, B as samples 0..2);
// every sample of its area is written. pattern: pattern[row][col] colour code
// (0 red, 1 green, 2 blue) anchored at image (0, 0); other codes give black.
//
// Returns false without touching output when an argument is unusable (null,
// source not one 16-bit sample per pixel, output not 16-bit with 3 samples per
// pixel or outside source, pattern not 2x2), when the work area is 10 pixels
// or less in either direction, or when the working planes cannot be had.
// Abort throws RenderAbortException between steps and at every output row
// (the tile is then partly written); std::bad_alloc may leave the weight step.
bool LSLCDFastFloat(BFImageBuffer* source,
                    BFImageBuffer* output,
                    const std::vector<std::vector<int>>& pattern,
                    AbortTester& abort);
// The same with the working planes taken from work (null: allocated and
// freed by the call); the pixels are the same.
bool LSLCDFastFloat(BFImageBuffer* source,
                    BFImageBuffer* output,
                    const std::vector<std::vector<int>>& pattern,
                    AbortTester& abort,
                    DemosaicWorkBuffer* work);
