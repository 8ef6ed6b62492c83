#pragma once

#include "BFImageBuffer.h"
#include "IntRect.h"

#include <cstdint>
#include <memory>

class GPDevice;

// One output tile of sourceArea resampled onto outputArea with a three-lobe
// Lanczos window, on a compute device: the tile's pixels with the tile's
// area, or empty when the device path cannot or may not run it (the caller
// resizes on the CPU). Tiles of at most 65535 pixels stay on the CPU. An
// empty device is filled with the engine's choice for the resize.
BFImageBufferPtr LanczosResizeOnGPU(BFImageBufferPtr const& source, IntRect const& sourceArea,
                                    IntRect const& outputArea, IntRect const& tile,
                                    std::shared_ptr<GPDevice>& device);

// The widest group of a separable pass whose staging span fits below the
// local memory: n from threadLimit down. The span of a group starting at 0
// has one sample of headroom for groups further on, whose edges round
// differently. 0 when none fits; stagingBytes receives the need, a multiple
// of 16.
uint64_t LanczosGroupSize(uint64_t threadLimit, uint64_t localMemory, int channels, int bytesPerSample,
                          float scaledOffset, float scale, float sourceCentre, int taps, uint64_t& stagingBytes);
