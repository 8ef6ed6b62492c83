#pragma once

#include <vector>

class BFImageBuffer;

// Whether a Bayer demosaic can run on these arguments: both buffers present,
// source one 16-bit sample per pixel, output interleaved 16-bit with at least
// 3 samples per pixel and a non-empty area inside source's, pattern 2x2.
// Writing 16-bit RGB into anything else would corrupt memory or produce a
// meaningless tile, so the entries refuse instead.
bool bayerDemosaicInputsUsable(const BFImageBuffer* source,
                               const BFImageBuffer* output,
                               const std::vector<std::vector<int>>& pattern);
