#pragma once

#include <cstdint>

namespace amplon {

// One side of the triangle being filled, walked row by row in 20.12 fixed point.
struct RasterEdge
{
    int32_t direction = 0;  // -1 the left side, +1 the right side
    int32_t rows = 0;       // rows left on the current edge
    int32_t end = 0;        // corner where the current edge ends
    int32_t x = 0;          // x on the current row
    int32_t step = 0;       // change of x from one row to the next
};

} // namespace amplon
