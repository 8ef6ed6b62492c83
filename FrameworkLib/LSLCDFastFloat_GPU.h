#pragma once

#include "BFImageBuffer.h"

#include <memory>
#include <vector>

class AbortTester;
class GPDevice;

// The Bayer demosaic on a compute device: true when output holds the
// demosaiced source. This build has no device kernel for it yet: every call
// fails with a log line and the caller demosaics on the CPU.
bool LSLCDFastFloat_GPU(BFImageBufferPtr const& source, BFImageBufferPtr const& output,
                        std::vector<std::vector<int>> const& pattern, AbortTester& abort,
                        std::shared_ptr<GPDevice> const& device, bool rebuild);
