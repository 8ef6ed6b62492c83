#pragma once

namespace amplon {

// About what a strip's triangle mesh holds a source pixel while it is
// optimised (its packed tables and triangles).
constexpr double kMeshBytesPerSourcePixel = 40.0;

} // namespace amplon
