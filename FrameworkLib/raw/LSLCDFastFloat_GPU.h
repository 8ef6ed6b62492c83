#pragma once

#include "BFImageBuffer.h"

#include <memory>
#include <vector>

class AbortTester;
class GPDevice;

// The Bayer demosaic on a compute device: true when output holds the
// demosaiced source. source: one 16-bit sample per pixel; output: three interleaved 16-bit samples per pixel, its area inside
// the source's; pattern: 2 x 2 colour codes 0 red, 1 green, 2 blue, anchored
// at image (0, 0). The device interpolates like the processor demosaic
// (LSLCDFastFloat) on the same working scale, reading the mosaic mirrored
// into its area at the image's edges.
//
// False, with output untouched, when the device may not run the Bayer
// demosaic, the arguments are unusable, the working scale cannot be put on
// the device or the launch or read-back fails; the caller then demosaics on
// the processor. The abort tester is not consulted; nothing throws.
bool LSLCDFastFloat_GPU(BFImageBufferPtr const& source, BFImageBufferPtr const& output,
                        std::vector<std::vector<int>> const& pattern, AbortTester& abort,
                        std::shared_ptr<GPDevice> const& device, bool rebuild);
