#pragma once

#include <cstdint>

#include "Vector2.h"

namespace amplon {

// The memory a final render of one image to a file needs. The render is
// streamed to its file band by band, so it holds one band, not the output:
// the samples of the band and its working margins above and below four
// times over (its enlargement, its strips waiting
// for the file, the working buffers of its tiles and its meshes), the
// source twice (its working copies), and a floor for the pipeline's tables,
// the pools and the program. The band is the pipeline's for the enlargement
// with the filter's own settings: 32 megapixels, or two working margins of
// the output's rows where that is more, so that at large factors it grows
// with the output's width times the factor. (Measured peaks came to 2.8 to
// 3.5 times the band's samples with its margins, 1.6 GB for 2,860
// megapixels from 1.5.) A render that needs more than the memory available
// now is refused before it starts.
class RenderMemory
{
public:
    static constexpr uint64_t kFloorBytes = uint64_t(512) << 20;
    static constexpr double kBandCopies = 4.0;

    static uint64_t BytesNeeded(Vector2<int> output, Vector2<int> source, int channels, int bytesPerSample);
    // The memory a render can take now (what the system has available, the
    // room the cgroup and the address-space limit leave), or less when
    // limited so.
    static uint64_t AvailableBytes();
    // Renders take at most bytes, below what is available (0: no limit of
    // this kind).
    static void LimitTo(uint64_t bytes);
    // Whether such a render fits in memoryBytes (0: what is available).
    static bool Fits(Vector2<int> output, Vector2<int> source, int channels, int bytesPerSample,
                     uint64_t memoryBytes = 0);
};

} // namespace amplon
