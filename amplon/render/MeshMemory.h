#pragma once

#include <cstdint>

namespace amplon {

// About what a strip's triangle mesh holds a source pixel while it is
// optimised (its packed tables and triangles).
constexpr double kMeshBytesPerSourcePixel = 40.0;

// The meshes a render holds at once, in enlargement sizes (0: a mesh for
// every thread, a strip each). The bound idles threads (at 2x to 24 MP about
// 0.8 s -> 1.2 s for 330 -> 220 MB), so it holds only where memory is short;
// an unknown size (0) leaves it off.
inline double MeshBudgetForMemory(uint64_t physicalBytes)
{
    constexpr uint64_t kShortMemory = uint64_t(8) << 30;
    return physicalBytes > 0 && physicalBytes < kShortMemory ? 0.8 : 0.0;
}

} // namespace amplon
