#pragma once

#include "BFImageBuffer.h"
#include "SharedDefinitions.h"

// Describes a host image for kernels. A sample size other than 1, 2 or 4
// bytes, or a channel layout kernels cannot name, gives an all-zero descriptor.
void imgDescFromBuffer(imgDesc* out, BFImageBufferPtr const& buffer);

// Bytes of memory the buffer's samples span from its first sample.
uint64_t addressedBytes(BFImageBuffer const& buffer);
