#pragma once

#include <cstdint>

#include "Vector2.h"

namespace amplon {

// The memory a final render of one image to a file needs, from the
// enlargement's measured peaks (a 768-megapixel 8-bit output peaked at
// 1.47 times its samples, a 276-megapixel 16-bit one at 1.76 times, a
// 31-megapixel one at 2.8 times less its fixed part): the whole output held
// once and a half over, the source twice (its working copies), and a floor
// for the pipeline's tables and the strips of every thread. A render that
// needs more than the machine has is refused before it starts.
class RenderMemory
{
public:
    static constexpr uint64_t kFloorBytes = uint64_t(512) << 20;

    static uint64_t BytesNeeded(Vector2<int> output, Vector2<int> source, int channels, int bytesPerSample);
    // The memory this process may use (the machine's, its cgroup and
    // address-space limits included), or less when limited so.
    static uint64_t MachineBytes();
    // Renders take at most bytes, below the machine's (0: the machine's).
    static void LimitTo(uint64_t bytes);
    // Whether such a render fits in memoryBytes (0: the machine's).
    static bool Fits(Vector2<int> output, Vector2<int> source, int channels, int bytesPerSample,
                     uint64_t memoryBytes = 0);
};

} // namespace amplon
