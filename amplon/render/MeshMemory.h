#pragma once

namespace amplon {

// About what a tile's triangle mesh holds a source pixel while it is
// optimised (its packed tables and triangles).
constexpr double kMeshBytesPerSourcePixel = 40.0;

} // namespace amplon
