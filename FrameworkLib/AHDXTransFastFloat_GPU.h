#pragma once

#include "BFImageBuffer.h"

#include <memory>
#include <vector>

class AbortTester;
class GPDevice;

// The X-Trans demosaic on a compute device: true when output holds the
// demosaiced source. This build has no device kernels for it yet: every call
// fails with a log line and the caller demosaics on the CPU.
bool AHDXTransFastFloat_GPU(BFImageBufferPtr const& source, BFImageBufferPtr const& output,
                            std::vector<std::vector<int>> const& pattern, AbortTester& abort,
                            std::shared_ptr<GPDevice> const& device, bool rebuild);
