#pragma once

#include "BFImageBuffer.h"

#include <memory>
#include <vector>

class AbortTester;
class GPDevice;

// The X-Trans demosaic on a compute device: true when output holds the
// demosaiced source. source: one 16-bit sample per pixel; output: three
// interleaved 16-bit samples per pixel, its area inside the source's;
// pattern: 6 x 6 colour codes (0 red, 1 or 3 green, 2 blue) anchored at image
// (0, 0). The device interpolates like the processor demosaic
// (AHDXTransFastFloat) on the same working scale, in 1024-pixel tiles
// overlapping by 16.
//
// False when the device may not run the X-Trans demosaic, the arguments are
// unusable, a kernel cannot be built or launched, or memory cannot be had on
// the device; the caller then demosaics on the processor. An abort request
// throws the abort tester's exception. rebuild is not used.
bool AHDXTransFastFloat_GPU(BFImageBufferPtr const& source, BFImageBufferPtr const& output,
                            std::vector<std::vector<int>> const& pattern, AbortTester& abort,
                            std::shared_ptr<GPDevice> const& device, bool rebuild);
